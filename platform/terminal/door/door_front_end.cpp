#include "platform/terminal/door/door_front_end.h"

#include <fcntl.h>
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

std::optional<DoorScreen> DoorCells(const PcDisplay& display, const DoorConnection& connection) {
    DoorScreen screen;
    screen.cursorColumn = std::clamp(display.cursorColumn, 0, kTextColumns - 1);
    if (display.mode == DisplayMode::Graphics) {
        const MosaicSymbols symbols =
            connection.charset.HasHalfBlocks() ? MosaicSymbols::HalfBlocks : MosaicSymbols::Blanks;
        // The renderer only erases the bottom-right cell (eraseBottomRight):
        // as a blank in its pixels' main colour the erase matches the picture.
        screen.cells = RenderTerminalCells(display, nullptr, symbols, connection.rows, true);
    } else {
        // On 24 rows a blank row goes first, as in the terminal
        // (screen_fitting.h); the viewer's screens all fit.
        const std::optional<FittedText> fitted =
            FitTextScreen(TextScreenCells(display), display.cursorRow, connection.rows);
        if (!fitted) return std::nullopt;
        screen.cells = fitted->cells;
        screen.cursorRow = fitted->cursorRow;
    }
    MoveBrightBackgrounds(screen.cells);
    return screen;
}

DoorFrontEnd::DoorFrontEnd(DoorConnection connection)
    : connection_(std::move(connection)),
      renderer_(RenderProfile{.charset = connection_.charset,
                              .colours = ColourMode::AnsiBbs,
                              // ED and EL fill with the current background
                              // in BBS terminals, as in ANSI.SYS.
                              .backColourErase = true,
                              .eraseCharacters = false,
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
    // Non-blocking, so that a caller who stops reading cannot hold a write
    // for ever; put back on the way out.
    inputFlags_ = ::fcntl(connection_.inputFd, F_GETFL);
    outputFlags_ = connection_.outputFd == connection_.inputFd ? inputFlags_ : ::fcntl(connection_.outputFd, F_GETFL);
    if (outputFlags_ >= 0) ::fcntl(connection_.outputFd, F_SETFL, outputFlags_ | O_NONBLOCK);
    if (connection_.askForPictures) Send(std::string(DoorPictureProbe::kDeviceQuery));
    const Clock::time_point now = Clock::now();
    // At most kUnlimitedMinutes of at most a minute each: about 19 years.
    const auto minute = std::clamp(connection_.minute, std::chrono::milliseconds(1), std::chrono::milliseconds(60'000));
    connection_.minute = minute;
    deadline_ = now + minute * std::clamp(connection_.minutesLeft, 0L, kUnlimitedMinutes);
    if (connection_.idleMinutes > 0)
        idleDeadline_ = now + minute * std::clamp(connection_.idleMinutes, 1L, kUnlimitedMinutes);
}

void DoorFrontEnd::Restore() {
    rawMode_.Restore();
    if (outputFlags_ >= 0) ::fcntl(connection_.outputFd, F_SETFL, outputFlags_);
    if (inputFlags_ >= 0 && connection_.inputFd != connection_.outputFd)
        ::fcntl(connection_.inputFd, F_SETFL, inputFlags_);
    inputFlags_ = outputFlags_ = -1;
    sigaction(SIGPIPE, &oldPipe_, nullptr);
    sigaction(SIGHUP, &oldHangup_, nullptr);
}

void DoorFrontEnd::Send(const std::string& bytes) {
    const std::string wire = connection_.telnet ? TelnetEscaped(bytes) : bytes;
    const auto stallLimit = connection_.minute / 2;
    std::size_t sent = 0;
    Clock::time_point lastProgress = Clock::now();
    while (sent < wire.size()) {
        if (hungUp) CarrierLost();
        const ssize_t wrote = ::write(connection_.outputFd, wire.data() + sent, wire.size() - sent);
        if (wrote > 0) {
            sent += static_cast<std::size_t>(wrote);
            lastProgress = Clock::now();
        } else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(lastProgress + stallLimit - Clock::now()).count();
            if (left <= 0) {
                // Nothing can be said to a caller who does not read.
                closed_ = true;
                Restore();
                throw ProgramHalt{kStalledExitCode, ""};
            }
            pollfd writable{connection_.outputFd, POLLOUT, 0};
            ::poll(&writable, 1, static_cast<int>(left));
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
    const std::optional<DoorScreen> screen = DoorCells(display, connection_);
    if (!screen) return;
    const bool graphics = display.mode == DisplayMode::Graphics;
    if (graphics) {
        graphics_ = display;
    } else if (graphics_) {
        graphics_.reset();
        // A picture goes only with a full repaint (ED).
        if (pictureShown_) renderer_.Invalidate();
        pictureShown_ = false;
        picture_.Invalidate();
    }
    shown_ = screen->cells;
    shownColumn_ = screen->cursorColumn;
    shownRow_ = screen->cursorRow;
    presented_ = true;
    UpdateNotice(Clock::now());
    Paint();
}

void DoorFrontEnd::Paint() {
    const int rows = connection_.rows;
    TerminalGrid cells = shown_;
    // The notice on the right of the last row, clear of the bottom-right
    // cell and of the keys echoed from the left.
    const int first = kTextColumns - 1 - static_cast<int>(notice_.size());
    for (std::size_t i = 0; i < notice_.size(); ++i)
        cells[static_cast<std::size_t>((rows - 1) * kTextColumns + first) + i] =
            TerminalCell{static_cast<char32_t>(notice_[i]), 15, 4};
    std::string out;
    // Hidden before the cells are painted, shown once they are.
    if (!shownRow_ && !cursorHidden_) {
        out += kHideCursor;
        cursorHidden_ = true;
    }
    out += renderer_.Render(cells, shownColumn_, shownRow_.value_or(rows - 1), 0, rows);
    if (shownRow_ && cursorHidden_) {
        out += kShowCursor;
        cursorHidden_ = false;
    }
    const DoorPictures pictures = probe_.Decision();
    if (graphics_ && (pictures == DoorPictures::Sixel || pictures == DoorPictures::CtermSixel)) {
        if (pictures == DoorPictures::CtermSixel && !statusLineFreed_) {
            out += DoorPictureProbe::kFreeStatusLine;
            statusLineFreed_ = true;
        }
        constexpr CellSize kBbsCell{8, 16};
        // A time notice keeps the last row to itself, above the picture.
        out += picture_.Show(*graphics_, kBbsCell, notice_.empty() ? rows : rows - 1, rows);
        pictureShown_ = true;
    }
    if (!out.empty()) Send(out);
}

DoorFrontEnd::Clock::time_point DoorFrontEnd::NextNoticeAt() const {
    for (const int minutes : {5, 2, 1})
        if (noticeBand_ == 0 || minutes < noticeBand_) return deadline_ - connection_.minute * minutes;
    return Clock::time_point::max();
}

void DoorFrontEnd::UpdateNotice(Clock::time_point now) {
    const auto left = deadline_ - now;
    int band = 0;
    for (const int minutes : {5, 2, 1})
        if (left <= connection_.minute * minutes) band = minutes;
    if (band == noticeBand_) return;
    noticeBand_ = band;
    // The minutes as they are now: at the moment of a notice that is its
    // band, but a caller who comes in with 3 minutes left is told 3.
    const long minutes = std::max<long>(1, static_cast<long>((left + connection_.minute - Clock::duration(1)) /
                                                             connection_.minute));
    notice_ = " " + std::to_string(minutes) + (minutes == 1 ? " minute left " : " minutes left ");
    if (pictureShown_) {
        // The picture shrinks off the last row: what it leaves there is
        // painted again, with the rest.
        renderer_.Invalidate();
        picture_.Invalidate();
    }
    if (presented_) Paint();
}

KeyEvent DoorFrontEnd::NextKey() {
    if (closed_) return KeyEvent::EndOfInput();
    Start();
    while (nextKey_ == keys_.size()) {
        keys_.clear();
        nextKey_ = 0;
        if (hungUp) CarrierLost();
        const Clock::time_point now = Clock::now();
        if (now >= deadline_) EndWith("Your time is up. Back to the board...", kTimeUpExitCode);
        if (now >= idleDeadline_)
            EndWith("No key for " + std::to_string(connection_.idleMinutes) +
                        (connection_.idleMinutes == 1 ? " minute" : " minutes") + ". Back to the board...",
                    kIdleExitCode);
        UpdateNotice(now);
        const Clock::time_point wake = std::min({deadline_, idleDeadline_, NextNoticeAt()});
        // poll's timeout is an int of milliseconds: a long wait is taken a
        // day at a time.
        int timeout_ms = static_cast<int>(std::clamp<long long>(
            std::chrono::ceil<std::chrono::milliseconds>(wake - now).count(), 0, 24LL * 3600 * 1000));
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
        std::vector<TerminalAnswer> answers;
        for (const char byte : received) decoder_.Feed(static_cast<std::uint8_t>(byte), keys_, answers);
        for (const TerminalAnswer& answer : answers) {
            const DoorPictures before = probe_.Decision();
            if (const std::string next = probe_.Take(answer); !next.empty()) Send(next);
            // A graphics screen showing gets its picture as soon as it can.
            if (probe_.Decision() != before && presented_) Paint();
        }
        // Only a key is the caller's activity, not telnet's commands.
        if (!keys_.empty() && connection_.idleMinutes > 0)
            idleDeadline_ = Clock::now() + connection_.minute * connection_.idleMinutes;
    }
    return keys_[nextKey_++];
}

void DoorFrontEnd::CarrierLost() {
    closed_ = true;  // nothing more to send to a caller who is gone
    Restore();
    throw ProgramHalt{kCarrierLostExitCode, ""};
}

void DoorFrontEnd::EndWith(std::string_view why, int exitCode) {
    std::string notice = "\x1b[0m";
    AppendCursorPosition(notice, 0, connection_.rows - 1);
    notice += kEraseLine;
    notice += why;
    // Said last: the viewer's own ending would paint its screen over it.
    GiveBack(notice);
    throw ProgramHalt{exitCode, ""};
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
    if (statusLineFreed_) out += DoorPictureProbe::kStatusLineBack;
    // Best effort, before the blocking mode goes back: a caller gone by now,
    // or not reading, loses nothing.
    const std::string wire = connection_.telnet ? TelnetEscaped(out) : out;
    [[maybe_unused]] const ssize_t wrote = ::write(connection_.outputFd, wire.data(), wire.size());
    Restore();
}

}  // namespace duvo
