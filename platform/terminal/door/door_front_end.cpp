#include "platform/terminal/door/door_front_end.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/program_halt.h"
#include "platform/terminal/cells/ecma48.h"
#include "platform/terminal/display_cells.h"
#include "platform/terminal/screen_fitting.h"

namespace duvo {
namespace {

constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr char32_t kUpperHalf = U'\u2580';
constexpr char32_t kLowerHalf = U'\u2584';
constexpr char32_t kFullBlock = U'\u2588';

volatile std::sig_atomic_t hungUp = 0;
void OnHangup(int) { hungUp = 1; }

bool Bright(int colour) { return colour >= 8; }

}  // namespace

void MoveBrightBackgrounds(TerminalGrid& grid) {
    for (TerminalCell& cell : grid) {
        if (!Bright(cell.background)) continue;
        if (cell.glyph == U' ' || cell.glyph == kFullBlock) {
            const std::uint8_t colour = cell.glyph == U' ' ? cell.background : cell.foreground;
            cell = {kFullBlock, colour, static_cast<std::uint8_t>(colour & 7)};
        } else if ((cell.glyph == kUpperHalf || cell.glyph == kLowerHalf) && !Bright(cell.foreground)) {
            cell = {cell.glyph == kUpperHalf ? kLowerHalf : kUpperHalf, cell.background, cell.foreground};
        } else {
            cell.background &= 7;
        }
    }
}

DoorFrontEnd::DoorFrontEnd(DoorConnection connection)
    : connection_(std::move(connection)),
      renderer_(RenderProfile{.charset = connection_.charset,
                              .colours = ColourMode::AnsiBbs,
                              .backColourErase = false,
                              .repeat = false,
                              .bareLineFeed = false,
                              .mayWrapAtOnce = true,
                              .eraseBottomRight = true}) {}

DoorFrontEnd::~DoorFrontEnd() { Close(); }

void DoorFrontEnd::Start() {
    if (started_) return;
    started_ = true;
    // A write to a caller who hung up must come back as EPIPE, not kill the
    // door before it can give the node back.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &oldPipe_);
    struct sigaction hangup {};
    hangup.sa_handler = OnHangup;  // no SA_RESTART: the wait for a key returns
    sigemptyset(&hangup.sa_mask);
    sigaction(SIGHUP, &hangup, &oldHangup_);
    rawMode_.Enter(connection_.inputFd);
    deadline_ = std::chrono::steady_clock::now() +
                std::chrono::minutes(std::clamp(connection_.minutesLeft, 0L, kUnlimitedMinutes));
}

void DoorFrontEnd::Send(const std::string& bytes) {
    const std::string wire = connection_.telnet ? TelnetEscaped(bytes) : bytes;
    std::size_t sent = 0;
    while (sent < wire.size()) {
        if (hungUp) CarrierLost();
        const ssize_t wrote = ::write(connection_.outputFd, wire.data() + sent, wire.size() - sent);
        if (wrote > 0) {
            sent += static_cast<std::size_t>(wrote);
        } else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd writable{connection_.outputFd, POLLOUT, 0};
            ::poll(&writable, 1, -1);
        } else if (wrote < 0 && errno == EINTR) {
            continue;
        } else {
            CarrierLost();
        }
    }
}

void DoorFrontEnd::Present(const PcDisplay& display) {
    // After the carrier is lost the viewer still presents its last screen
    // and may wait for a key on its way out: there is no one to show it to.
    if (closed_) return;
    Start();
    const int rows = connection_.rows;
    const bool graphics = display.mode == DisplayMode::Graphics;
    TerminalGrid cells;
    std::optional<int> cursorRow = display.cursorRow;
    if (graphics) {
        const MosaicSymbols symbols =
            connection_.charset.HasHalfBlocks() ? MosaicSymbols::HalfBlocks : MosaicSymbols::Blanks;
        cells = RenderTerminalCells(display, nullptr, symbols, rows);
        cursorRow = std::nullopt;
    } else {
        // On 24 rows a blank row goes first, as in the terminal
        // (screen_fitting.h); the viewer's screens all fit.
        const std::optional<FittedText> fitted = FitTextScreen(TextScreenCells(display), display.cursorRow, rows);
        if (!fitted) return;
        cells = fitted->cells;
        cursorRow = fitted->cursorRow;
    }
    MoveBrightBackgrounds(cells);
    std::string out;
    // Hidden before the cells are painted, shown once they are.
    if (!cursorRow && !cursorHidden_) {
        out += kHideCursor;
        cursorHidden_ = true;
    }
    out += renderer_.Render(cells, std::clamp(display.cursorColumn, 0, kTextColumns - 1), cursorRow.value_or(rows - 1),
                            0, rows);
    if (cursorRow && cursorHidden_) {
        out += kShowCursor;
        cursorHidden_ = false;
    }
    if (!out.empty()) Send(out);
}

KeyEvent DoorFrontEnd::NextKey() {
    if (closed_) return KeyEvent::EndOfInput();
    Start();
    while (nextKey_ == keys_.size()) {
        keys_.clear();
        nextKey_ = 0;
        if (hungUp) CarrierLost();
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
        if (left.count() <= 0) TimeUp();
        // poll's timeout is an int of milliseconds: a long limit is waited
        // for a day at a time.
        int timeout_ms = static_cast<int>(std::min<long long>(left.count(), 24LL * 3600 * 1000));
        if (decoder_.Pending()) timeout_ms = std::min(timeout_ms, KeyDecoder::kEscapeTimeout_ms);
        pollfd readable{connection_.inputFd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, timeout_ms);
        if (ready < 0) {
            if (errno == EINTR) continue;
            CarrierLost();
        }
        if (ready == 0) {
            decoder_.Timeout(keys_);
            continue;
        }
        char buffer[512];
        const ssize_t got = ::read(connection_.inputFd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        // EOF, EIO (the pty's other side gone), ECONNRESET and the rest.
        if (got <= 0) CarrierLost();
        std::string received;
        if (connection_.telnet)
            telnet_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), received);
        else
            received.assign(buffer, static_cast<std::size_t>(got));
        for (const char byte : received) decoder_.Feed(static_cast<std::uint8_t>(byte), keys_);
    }
    return keys_[nextKey_++];
}

void DoorFrontEnd::CarrierLost() {
    closed_ = true;  // nothing more to send to a caller who is gone
    rawMode_.Restore();
    sigaction(SIGPIPE, &oldPipe_, nullptr);
    sigaction(SIGHUP, &oldHangup_, nullptr);
    throw ProgramHalt{kCarrierLostExitCode, ""};
}

void DoorFrontEnd::TimeUp() {
    std::string notice = "\x1b[0m";
    AppendCursorPosition(notice, 0, connection_.rows - 1);
    notice += "\x1b[KYour time is up. Back to the board...";
    // Said last: the viewer's own ending would paint its screen over it.
    GiveBack(notice);
    throw ProgramHalt{0, ""};
}

void DoorFrontEnd::Close() {
    if (!closed_) GiveBack("");
}

void DoorFrontEnd::GiveBack(std::string_view last) {
    closed_ = true;
    if (!started_) return;
    // The cursor stays where the last screen has it (the record screen's
    // blank last row): a line feed below the picture would scroll the
    // caller's screen, and the board clears it for its menu anyway.
    std::string out = "\x1b[0m";
    out += last;
    out += kShowCursor;
    // Best effort: a caller gone by now loses nothing.
    const std::string wire = connection_.telnet ? TelnetEscaped(out) : out;
    [[maybe_unused]] const ssize_t wrote = ::write(connection_.outputFd, wire.data(), wire.size());
    rawMode_.Restore();
    sigaction(SIGPIPE, &oldPipe_, nullptr);
    sigaction(SIGHUP, &oldHangup_, nullptr);
}

}  // namespace duvo
