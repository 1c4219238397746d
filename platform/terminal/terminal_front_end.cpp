#include "platform/terminal/terminal_front_end.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/program_halt.h"
#include "platform/terminal/cells/ecma48.h"
#include "platform/terminal/display_cells.h"
#include "platform/terminal/mosaic/mosaic.h"
#include "platform/terminal/screen_fitting.h"
#include "platform/terminal/session/terminal_capabilities.h"

namespace duvo {
namespace {

// Ends a control string a signal may have cut short, and sixel display mode.
constexpr std::string_view kEndString = "\x1b\\";
constexpr std::string_view kSixelDisplayModeOff = "\x1b[?80l";
constexpr std::string_view kBell = "\a";
constexpr std::string_view kBlackBackground = "\x1b[40m";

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
    if (refuseUnfitTerminal_ && isatty(outputFd_) && !environment_.addressesCursor) {
        closed_ = true;
        const std::string message = UnfitTerminalMessage(environment_.term);
        std::fwrite(message.data(), 1, message.size(), stderr);
        std::fflush(stderr);
        throw ProgramHalt{kTerminalUnfitExitCode, ""};
    }
    const bool raw = rawMode_.Enter(inputFd_);
    signals_.emplace(inputFd_, raw ? &rawMode_.Saved() : nullptr, outputFd_);
    // The output's own tty decides what an LF does (input and output may be
    // different terminals, or the output a file a terminal shows later).
    termios outputModes{};
    if (raw && isatty(outputFd_) && tcgetattr(outputFd_, &outputModes) == 0 && !(outputModes.c_oflag & OPOST)) {
        RenderProfile profile = renderer_.Profile();
        profile.bareLineFeed = true;
        renderer_ = CellRenderer(profile);
    }
    if (raw && (rawMode_.Saved().c_iflag & ICRNL) && !(rawMode_.Saved().c_iflag & IGNCR)) {
        int waiting = 0;
        if (ioctl(inputFd_, FIONREAD, &waiting) == 0) cookedBytesLeft_ = waiting;
    }
    SendProbe();
}

void TerminalFrontEnd::SendProbe() {
    insideMultiplexer_ = InsideMultiplexer(environment_);
    // Stream mode (input not a terminal) never asks: nothing would answer.
    if (!isatty(inputFd_) || !isatty(outputFd_)) {
        graphicsMethod_ = GraphicsMethod::Mosaic;
        return;
    }
    // tmux and screen answer DA1 themselves, which still paces the link to
    // them; what they can show is the mosaic in any case.
    if (insideMultiplexer_) graphicsMethod_ = GraphicsMethod::Mosaic;
    asked_ = true;
    Write(insideMultiplexer_ ? std::string(TerminalAnswers::DeviceQuery()) : TerminalAnswers::Query(!PixelCellSize()));
    probeSent_ = Clock::now();
    pacing_.QuerySent(0, probeSent_);
}

void TerminalFrontEnd::AskRoundTrip(std::size_t frameBytes) {
    Write(TerminalAnswers::DeviceQuery());
    pacing_.QuerySent(frameBytes, Clock::now());
}

void TerminalFrontEnd::Present(const PcDisplay& display) {
    if (closed_) return;
    Start();
    model_ = display;
    dirty_ = true;
    // Answers that came meanwhile may already allow this frame, or a picture.
    ReadWaitingInput();
    PaintIfAllowed();
}

void TerminalFrontEnd::PaintIfAllowed() {
    if (!dirty_ || closed_) return;
    // A paste onto a screen that echoes would otherwise cost a frame and a
    // write for every key, nearly all of them overtaken at once. The last
    // few keys paint as typed ones do, and nothing waits unpainted: NextKey
    // paints before it waits.
    if (keys_.size() >= kPasteKeys) return;
    // Paced: until the last frame's answer is back the terminal is busy.
    if (pacing_.Holding()) return;
    Paint();
}

void TerminalFrontEnd::Paint() {
    if (!model_) return;
    dirty_ = false;
    const auto size = Size();
    std::string out;
    // Every screen fits 25 rows or more.
    rowsNeeded_ = size && size->rows < kTextRows ? RowsNeeded(*model_, inGraphics_ ? &*shownFirst_ : nullptr) : 1;
    if (size && (size->columns < kTextColumns || size->rows < rowsNeeded_)) {
        if (noticeSize_ != size) out = Notice(*size);
    } else {
        noticeSize_.reset();
        const int rows = size && size->rows < kTextRows ? size->rows : kTextRows;
        renderer_.SetWrapsAtLastColumn(size && size->columns == kTextColumns);
        renderer_.SetCoversTerminal(!size || (size->columns == kTextColumns && size->rows <= kTextRows));
        const bool cursorWasHidden = cursorHidden_, cursorWasAbove = cursorAboveItsRow_;
        out = model_->mode == DisplayMode::Graphics ? PaintGraphics(*model_, rows) : PaintText(*model_, rows);
        // The mosaic is made while the probe's answer travels; once it is in,
        // the picture alone takes the mosaic's place, as if the mosaic had
        // never been made.
        if (model_->mode == DisplayMode::Graphics && WaitForProbeAnswer() && PictureShows()) {
            cursorHidden_ = cursorWasHidden;
            cursorAboveItsRow_ = cursorWasAbove;
            out = PaintGraphics(*model_, rows);
            dirty_ = false;
        }
    }
    paintedSize_ = size;
    if (out.empty()) return;
    Write(out);
    ++framesSent_;
    lastFrameBytes_ = out.size();
    if (pacing_.WantsQuery(out.size())) AskRoundTrip(out.size());
}

void TerminalFrontEnd::ForgetShown() {
    renderer_.Invalidate();
    if (picture_) picture_->Invalidate();
    mosaic_.reset();
    pictureOnly_ = false;
}

std::string TerminalFrontEnd::PaintGraphics(const PcDisplay& display, int rows) {
    std::string out;
    if (!inGraphics_) {
        inGraphics_ = true;
        shownFirst_ = display.frame;
        mosaic_.reset();
    }
    // The PC shows no cursor on a graphics screen, and the terminal's would
    // sit on the picture or on a cell of the mosaic.
    ShowCursor(false, out);
    if (PictureShows()) {
        if (!pictureOnly_) {
            // The picture covers every cell: whatever they showed goes, and
            // no mosaic is sent under it. Cleared in black, which shows
            // wherever a terminal leaves a row of pixels out.
            out += kResetAttributes;
            out += kBlackBackground;
            out += kEraseDisplay;
            out += kResetAttributes;
            ForgetShown();
            pictureOnly_ = true;
        }
        const auto size = Size();
        if (const std::string picture = picture_->Show(display, PixelCellSize(), rows, size ? size->rows : rows);
            !picture.empty()) {
            out += picture;
            // Some terminals show the cursor again after an image.
            out += kHideCursor;
        }
        return out;
    }
    // The mosaic, through the same diffing as text.
    const bool same = mosaic_ && mosaic_->rows == rows && mosaic_->frame == display.frame &&
                      mosaic_->texts == display.drawnTexts;
    if (!same) {
        const MosaicSymbols symbols = MosaicSymbolsFor(environment_, renderer_.Profile());
        const bool firstShowing = display.frame == *shownFirst_;
        mosaic_ = Mosaic{display.frame, display.drawnTexts, rows, {}};
        RenderGraphicsMosaic(display, firstShowing ? nullptr : &*shownFirst_, symbols, mosaic_->cells, rows);
    }
    const int cursorRow = std::clamp(display.cursorRow, 0, rows - 1);
    cursorAboveItsRow_ = cursorRow != display.cursorRow;
    out += renderer_.Render(mosaic_->cells, std::clamp(display.cursorColumn, 0, kTextColumns - 1), cursorRow, 0, rows);
    return out;
}

std::string TerminalFrontEnd::PaintText(const PcDisplay& display, int rows) {
    std::string out = inGraphics_ ? LeaveGraphics() : std::string();
    // On fewer rows the blank rows go first (screen_fitting.h); Paint has
    // made sure the screen fits.
    const std::optional<FittedText> fitted = FitTextScreen(TextScreenCells(display), display.cursorRow, rows);
    if (!fitted) return out;
    // A cursor whose row is left out waits hidden on the last row shown.
    const int cursorRow = fitted->cursorRow.value_or(rows - 1);
    cursorAboveItsRow_ = rows < kTextRows && cursorRow != display.cursorRow;
    // Hidden before the cells are painted, shown once they are.
    if (!fitted->cursorRow) ShowCursor(false, out);
    out += renderer_.Render(fitted->cells, std::clamp(display.cursorColumn, 0, kTextColumns - 1), cursorRow, 0, rows);
    if (fitted->cursorRow) ShowCursor(true, out);
    return out;
}

std::string TerminalFrontEnd::LeaveGraphics() {
    inGraphics_ = false;
    shownFirst_.reset();
    // Whatever the graphics screen covered, the text screen comes back whole.
    std::string out = picture_ ? picture_->Remove() : std::string();
    ForgetShown();
    return out;
}

void TerminalFrontEnd::ShowCursor(bool shown, std::string& out) {
    if (cursorHidden_ == !shown) return;
    cursorHidden_ = !shown;
    out += shown ? kShowCursor : kHideCursor;
    UpdateGiveBack();
}

void TerminalFrontEnd::UpdateGiveBack() {
    // What a signal that ends the program sends: the cursor back, and the
    // end of whatever control string (a picture) it may have cut short.
    std::string giveBack;
    if (cursorHidden_) {
        giveBack += kEndString;
        if (graphicsMethod_ == GraphicsMethod::Sixel) giveBack += kSixelDisplayModeOff;
        giveBack += kShowCursor;
    }
    giveBack += kResetAttributes;
    signals_->SetGiveBackBytes(giveBack);
}

std::string TerminalFrontEnd::Notice(TerminalSize size) {
    std::string notice = picture_ ? picture_->Remove() : std::string();
    notice += kResetAttributes;
    notice += kEraseDisplay;
    const std::vector<std::string> lines = NoticeLines(size.columns, size.rows, rowsNeeded_);
    for (std::size_t row = 0; row < lines.size(); ++row) {
        AppendCursorPosition(notice, 0, static_cast<int>(row));
        notice += lines[row];
    }
    ShowCursor(true, notice);
    noticeSize_ = size;
    // All of it comes back when the terminal is large enough.
    ForgetShown();
    return notice;
}

bool TerminalFrontEnd::PictureShows() const {
    return picture_ && picture_->CanShow(PixelCellSize());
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
        PaintIfAllowed();
        WaitForInput();
        // What came may allow the newest display, before its keys go.
        PaintIfAllowed();
    }
}

void TerminalFrontEnd::WaitForInput() {
    pollfd fds[2] = {{inputFd_, POLLIN, 0}, {signals_->RepaintFd(), POLLIN, 0}};
    const int ready = poll(fds, 2, WaitTimeout_ms());
    if (ready < 0) {
        if (errno != EINTR && errno != EAGAIN) EndInput();
        return;
    }
    if (ready == 0) {
        // A lone Esc is a key after the pause, and a terminal that stopped
        // answering is no longer waited for.
        if (decoder_.Pending()) ReleaseHeldInput();
        if (pacing_.CheckOverdue(Clock::now()) == LinkPacing::Overdue::AskAgain) AskRoundTrip(0);
        return;
    }
    bool resumed = false;
    if ((fds[1].revents & POLLIN) && signals_->TakeRepaint(&resumed)) {
        // Some terminals clear or reflow on resize, and the cell size may
        // have changed; after a stop, the shell has used the screen: paint
        // everything. A resize to the same size changes nothing.
        if (resumed || Size() != paintedSize_) {
            ForgetShown();
            noticeSize_.reset();
            dirty_ = true;
        }
    }
    if (fds[0].revents & POLLNVAL) {
        EndInput();
    } else if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        ReadInput();
    }
}

int TerminalFrontEnd::WaitTimeout_ms() const {
    int timeout = -1;
    // Wait for ever, except while an escape sequence is half read...
    if (decoder_.Pending()) timeout = KeyDecoder::kEscapeTimeout_ms;
    // ...or while a paced frame waits for an answer that may never come.
    if (dirty_ && pacing_.Holding()) {
        const int left = pacing_.Left_ms(Clock::now());
        timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    return timeout;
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
    FeedInput(std::span(buffer, static_cast<std::size_t>(count)));
}

void TerminalFrontEnd::ReadWaitingInput() {
    // Only a terminal answers; piped keys wait for NextKey. A paste that
    // fills the keys ahead stops the reading, as the terminal driver's own
    // buffer does: the rest waits in the terminal until the keys are used.
    while (asked_ && !inputEnded_ && keys_.size() < kMaxKeysAhead) {
        pollfd fd = {inputFd_, POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) return;
        ReadInput();
    }
}

void TerminalFrontEnd::FeedInput(std::span<std::uint8_t> bytes) {
    for (std::uint8_t& byte : bytes) {
        if (cookedBytesLeft_ == 0) break;
        --cookedBytesLeft_;
        if (byte == '\n') byte = '\r';
    }
    // Keys and the terminal's answers, in one pass. Only a terminal that was
    // asked answers; anything else is not ours.
    std::vector<KeyEvent> events;
    std::vector<TerminalAnswer> answers;
    for (std::uint8_t byte : bytes) {
        if (asked_) {
            decoder_.Feed(byte, events, answers);
        } else {
            decoder_.Feed(byte, events);
        }
    }
    AddKeys(std::move(events));
    if (!asked_) return;
    for (const TerminalAnswer& answer : answers) answers_.Take(answer);
    TakeAnswers();
}

void TerminalFrontEnd::ReleaseHeldInput() {
    std::vector<KeyEvent> events;
    decoder_.Timeout(events);
    keys_.insert(keys_.end(), events.begin(), events.end());
}

void TerminalFrontEnd::TakeAnswers() {
    pacing_.AnswersCame(answers_.DeviceAnswers() - answersCounted_, Clock::now());
    answersCounted_ = answers_.DeviceAnswers();
    if (!answerTaken_ && answers_.Answered()) {
        answerTaken_ = true;
        if (!graphicsMethod_) {
            graphicsMethod_ = answers_.Method();
            probedCellSize_ = answers_.ReportedCellSize();
            if (*graphicsMethod_ != GraphicsMethod::Mosaic) {
                // xterm draws no sixel band that starts below the top of the
                // screen's last row.
                const bool xterm = answers_.TerminalVersion().starts_with("XTerm(");
                picture_.emplace(*graphicsMethod_, xterm ? SixelBands::AboveLastRow : SixelBands::All);
                // A cursor hidden already, on the mosaic, comes back with
                // sixel's display mode reset too.
                UpdateGiveBack();
                // A graphics screen showing now gets the picture.
                if (inGraphics_) dirty_ = true;
            }
        }
        // The frames sent before the terminal was known to answer went out
        // unpaced: their round trip is asked for now, as after any frame
        // (unless a frame goes out now and asks itself).
        if (framesSent_ > 0 && !dirty_ && !closed_) AskRoundTrip(lastFrameBytes_);
    }
}

void TerminalFrontEnd::AddKeys(std::vector<KeyEvent> events) {
    if (events.empty()) return;
    // Keys typed under the small-terminal notice would act unseen: only
    // Ctrl-C, which leaves, is kept.
    if (const auto size = Size(); size && (size->columns < kTextColumns || size->rows < rowsNeeded_)) {
        const std::size_t before = events.size();
        std::erase_if(events, [](const KeyEvent& key) { return key.kind != KeyEvent::Kind::CtrlBreak; });
        if (events.size() != before) Write(kBell);
    }
    keys_.insert(keys_.end(), events.begin(), events.end());
}

void TerminalFrontEnd::EndInput() {
    // A lone Esc just before the end is still a key.
    ReleaseHeldInput();
    inputEnded_ = true;
}

void TerminalFrontEnd::WaitForOwedAnswers() {
    // Only a terminal known to answer is waited for.
    const auto deadline = Clock::now() + std::chrono::milliseconds(pacing_.FinalWait_ms());
    while (pacing_.Holding() && !inputEnded_ && keys_.size() < kMaxKeysAhead) {
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (left <= 0) return;
        pollfd fd = {inputFd_, POLLIN, 0};
        const int ready = poll(&fd, 1, left);
        if (ready < 0 && errno != EINTR && errno != EAGAIN) return;
        if (ready > 0) ReadInput();
    }
}

bool TerminalFrontEnd::WaitForProbeAnswer() {
    // Once the terminal has said how it shows pictures, or where it is never
    // asked (inside a multiplexer, or not a terminal), nothing is awaited.
    if (!asked_ || answerTaken_ || graphicsMethod_) return false;
    const auto deadline = probeSent_ + kProbeWait;
    while (!answerTaken_ && !inputEnded_ && keys_.size() < kMaxKeysAhead) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd fd = {inputFd_, POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR && errno != EAGAIN) break;
        if (ready > 0) ReadInput();
    }
    return answerTaken_;
}

void TerminalFrontEnd::Close() {
    if (closed_) return;
    if (!started_) {
        closed_ = true;
        return;
    }
    // The newest screen goes out whatever the pacing, and the last answers
    // are read here rather than by the shell.
    if (dirty_) Paint();
    closed_ = true;
    WaitForOwedAnswers();
    // A picture still on screen stays there, like the last text screen.
    std::string out;
    if (cursorHidden_) out += kShowCursor;
    out += kResetAttributes;
    // The notice ends mid-line, and on 24 rows the cursor waits on the last
    // row shown rather than below it: either way the shell's prompt starts
    // on a line of its own.
    if (noticeSize_ || cursorAboveItsRow_) out += "\r\n";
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
