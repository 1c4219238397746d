#include "platform/terminal/terminal_front_end.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "platform/program_halt.h"
#include "platform/terminal/ecma48.h"
#include "platform/terminal/mosaic.h"

namespace duvo {
namespace {

constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
// Ends a control string a signal may have cut short, and sixel display mode.
constexpr std::string_view kEndString = "\x1b\\";
constexpr std::string_view kSixelDisplayModeOff = "\x1b[?80l";

KeyDecoder::Mode DecoderModeFor(int inputFd) {
    return isatty(inputFd) ? KeyDecoder::Mode::Terminal : KeyDecoder::Mode::Stream;
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd() : TerminalFrontEnd(STDIN_FILENO, STDOUT_FILENO) {}

TerminalFrontEnd::TerminalFrontEnd(int inputFd, int outputFd)
    : TerminalFrontEnd(inputFd, outputFd, TerminalEnvironment::FromProcess()) {}

TerminalFrontEnd::TerminalFrontEnd(int inputFd, int outputFd, TerminalEnvironment environment)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      environment_(std::move(environment)),
      decoder_(DecoderModeFor(inputFd)),
      renderer_(RenderProfileFor(environment_)) {}

TerminalFrontEnd::~TerminalFrontEnd() { Close(); }

void TerminalFrontEnd::Start() {
    if (started_) return;
    started_ = true;
    const bool raw = rawMode_.Enter(inputFd_);
    signals_.emplace(inputFd_, raw ? &rawMode_.Saved() : nullptr, outputFd_);
}

void TerminalFrontEnd::Present(const PcDisplay& display) {
    if (closed_) return;
    Start();
    if (display.mode == DisplayMode::Graphics && !graphicsMethod_) {
        // The first graphics screen goes out at once as the mosaic, which
        // every terminal shows; only then is the terminal asked whether it
        // can show pixels. Over a slow link the answer takes a round trip,
        // and the picture then simply covers the mosaic.
        graphicsMethod_ = GraphicsMethod::Mosaic;
        PresentNow(display);
        ChooseGraphicsMethod();
        if (picture_) {
            EnterGraphics();
            Show();
        }
        return;
    }
    PresentNow(display);
}

void TerminalFrontEnd::PresentNow(const PcDisplay& display) {
    const GraphicsFrame* shownFirst = nullptr;
    // The console presents before every read, so a graphics screen often
    // comes again unchanged; its cells (the costly mosaic) stay as they are.
    bool samePicture = false;
    if (display.mode == DisplayMode::Graphics) {
        if (graphics_) {
            shownFirst = &*shownFirst_;
            samePicture = graphics_->frame == display.frame && graphics_->drawnTexts == display.drawnTexts;
        } else {
            EnterGraphics();
            shownFirst_ = display.frame;
        }
        // Only the picture is kept: the frame and its texts.
        if (!samePicture) graphics_ = display;
    } else if (graphics_) {
        LeaveGraphics();
    }
    const MosaicSymbols symbols = MosaicSymbolsFor(environment_, renderer_.Profile());
    if (!samePicture || !cells_) cells_ = RenderTerminalCells(display, shownFirst, symbols);
    cursorColumn_ = std::clamp(display.cursorColumn, 0, kTextColumns - 1);
    cursorRow_ = std::clamp(display.cursorRow, 0, kTextRows - 1);
    Show();
}

void TerminalFrontEnd::ChooseGraphicsMethod() {
    graphicsMethod_ = GraphicsMethod::Mosaic;
    // Stream mode (input not a terminal) never asks: nothing would answer.
    if (!isatty(inputFd_) || !isatty(outputFd_) || InsideMultiplexer(environment_)) return;

    Write(GraphicsProbe::Query(!PixelCellSize()));
    GraphicsProbe probe;
    std::vector<std::uint8_t> keys;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(GraphicsProbe::kAnswerBudget_ms);
    while (!probe.Answered() && !inputEnded_) {
        // A paste that fills the keys ahead stops the reading, as the
        // terminal driver's own buffer does: the rest waits in the terminal
        // until the keys are used, and an answer behind it comes too late.
        if (keys_.size() >= kMaxKeysAhead) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd fd = {inputFd_, POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno != EINTR && errno != EAGAIN) break;
        if (ready <= 0) continue;
        std::uint8_t buffer[256];
        const ssize_t count = read(inputFd_, buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count <= 0) {
            probe.Finish(keys);
            FeedDecoder(keys);
            EndInput();
            return;
        }
        keys.clear();
        for (ssize_t i = 0; i < count; ++i) probe.Feed(buffer[i], keys);
        FeedDecoder(keys);
    }
    keys.clear();
    probe.Finish(keys);
    FeedDecoder(keys);
    graphicsMethod_ = probe.Method();
    probedCellSize_ = probe.ReportedCellSize();
    if (*graphicsMethod_ != GraphicsMethod::Mosaic) picture_.emplace(*graphicsMethod_);
}

void TerminalFrontEnd::EnterGraphics() {
    if (!picture_) return;
    // The PC shows no cursor on a graphics screen, and the terminal's would
    // sit on the picture. (The mosaic keeps it, where the echo goes.)
    Write(kHideCursor);
    cursorHidden_ = true;
    picture_->Invalidate();
    std::string giveBack(kEndString);
    if (*graphicsMethod_ == GraphicsMethod::Sixel) giveBack += kSixelDisplayModeOff;
    giveBack += kShowCursor;
    giveBack += kResetAttributes;
    signals_->SetGiveBackBytes(giveBack);
}

void TerminalFrontEnd::LeaveGraphics() {
    graphics_.reset();
    shownFirst_.reset();
    // Whatever the graphics screen covered, the text screen comes back whole.
    renderer_.Invalidate();
    if (!picture_) return;
    std::string out = picture_->Remove();
    out += kShowCursor;
    cursorHidden_ = false;
    Write(out);
    signals_->SetGiveBackBytes(kResetAttributes);
}

void TerminalFrontEnd::Show() {
    if (!cells_) return;
    if (const auto size = Size(); size && (size->columns < kTextColumns || size->rows < kTextRows)) {
        if (noticeSize_ != size) {
            std::string notice = picture_ ? picture_->Remove() : std::string();
            notice += kResetAttributes;
            notice += kEraseDisplay;
            AppendCursorPosition(notice, 0, 0);
            notice += "DuvoRead needs an 80x25 terminal; this one is " + std::to_string(size->columns) + "x" +
                      std::to_string(size->rows) + ".";
            Write(notice);
            noticeSize_ = size;
            renderer_.Invalidate();
        }
        return;
    }
    noticeSize_.reset();
    std::string out = renderer_.Render(*cells_, cursorColumn_, cursorRow_);
    if (graphics_ && picture_) {
        if (const std::string picture = picture_->Show(*graphics_, PixelCellSize()); !picture.empty()) {
            out += picture;
            // Some terminals show the cursor again after an image.
            out += kHideCursor;
        }
    }
    Write(out);
}

KeyEvent TerminalFrontEnd::NextKey() {
    if (closed_) return KeyEvent::EndOfInput();
    Start();
    // Nobody sees the screens any more: keys would only be read and painted
    // into nothing (a pipe whose reader went away with SIGPIPE ignored).
    if (outputLost_) throw ProgramHalt{kOutputLostExitCode, {}};
    for (;;) {
        if (!keys_.empty()) {
            const KeyEvent key = keys_.front();
            keys_.pop_front();
            return key;
        }
        if (inputEnded_) return KeyEvent::EndOfInput();

        pollfd fds[2] = {{inputFd_, POLLIN, 0}, {signals_->RepaintFd(), POLLIN, 0}};
        // Wait for ever, except while an escape sequence is half read.
        const int timeout_ms = decoder_.Pending() ? KeyDecoder::kEscapeTimeout_ms : -1;
        const int ready = poll(fds, 2, timeout_ms);
        if (ready < 0) {
            if (errno != EINTR && errno != EAGAIN) EndInput();
            continue;
        }
        if (ready == 0) {
            std::vector<KeyEvent> events;
            decoder_.Timeout(events);
            keys_.insert(keys_.end(), events.begin(), events.end());
            continue;
        }
        if ((fds[1].revents & POLLIN) && signals_->TakeRepaint()) {
            // Some terminals clear or reflow on resize, and the cell size may
            // have changed; after a stop, the shell has used the screen:
            // paint everything.
            renderer_.Invalidate();
            if (picture_) picture_->Invalidate();
            noticeSize_.reset();
            Show();
        }
        if (fds[0].revents & POLLNVAL) {
            EndInput();
        } else if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ReadInput();
        }
    }
}

void TerminalFrontEnd::ReadInput() {
    std::uint8_t buffer[256];
    const ssize_t count = read(inputFd_, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (count <= 0) {
        // End of input, or a terminal that has gone away (EIO).
        EndInput();
        return;
    }
    FeedDecoder(std::span(buffer, static_cast<std::size_t>(count)));
}

void TerminalFrontEnd::FeedDecoder(std::span<const std::uint8_t> bytes) {
    std::vector<KeyEvent> events;
    for (std::uint8_t byte : bytes) decoder_.Feed(byte, events);
    keys_.insert(keys_.end(), events.begin(), events.end());
}

void TerminalFrontEnd::EndInput() {
    // A lone Esc just before the end is still a key.
    std::vector<KeyEvent> events;
    decoder_.Timeout(events);
    keys_.insert(keys_.end(), events.begin(), events.end());
    inputEnded_ = true;
}

void TerminalFrontEnd::Close() {
    if (closed_) return;
    closed_ = true;
    if (!started_) return;
    // A picture still on screen stays there, like the last text screen.
    std::string out;
    if (cursorHidden_) out += kShowCursor;
    out += kResetAttributes;
    Write(out);
    rawMode_.Restore();
    signals_.reset();
}

void TerminalFrontEnd::Write(std::string_view bytes) {
    while (!bytes.empty() && !outputLost_) {
        const ssize_t written = write(outputFd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EAGAIN) {
            pollfd fd = {outputFd_, POLLOUT, 0};
            poll(&fd, 1, -1);
        } else if (!(written < 0 && errno == EINTR)) {
            // The terminal or the output's reader is gone (EIO, EPIPE), or
            // the output cannot take more (ENOSPC): nothing more can be
            // shown. The next key read ends the program.
            outputLost_ = true;
        }
    }
}

std::optional<TerminalFrontEnd::TerminalSize> TerminalFrontEnd::Size() const {
    for (int fd : {outputFd_, inputFd_}) {
        winsize size{};
        if (isatty(fd) && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
            return TerminalSize{size.ws_col, size.ws_row};
    }
    // Not a terminal, or one that does not know its size: paint as if 80x25.
    return std::nullopt;
}

std::optional<CellSize> TerminalFrontEnd::PixelCellSize() const {
    for (int fd : {outputFd_, inputFd_}) {
        winsize size{};
        if (isatty(fd) && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
            size.ws_xpixel > 0 && size.ws_ypixel > 0) {
            // The pixel size may include a border: whole cells only.
            return CellSize{size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
        }
    }
    return probedCellSize_;
}

}  // namespace duvo
