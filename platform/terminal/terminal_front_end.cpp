#include "platform/terminal/terminal_front_end.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/terminal/ecma48.h"

namespace duvo {
namespace {

KeyDecoder::Mode DecoderModeFor(int inputFd) {
    return isatty(inputFd) ? KeyDecoder::Mode::Terminal : KeyDecoder::Mode::Stream;
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd() : TerminalFrontEnd(STDIN_FILENO, STDOUT_FILENO) {}

TerminalFrontEnd::TerminalFrontEnd(int inputFd, int outputFd)
    : inputFd_(inputFd), outputFd_(outputFd), decoder_(DecoderModeFor(inputFd)) {}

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
    cells_ = RenderTerminalCells(display);
    cursorColumn_ = std::clamp(display.cursorColumn, 0, kTextColumns - 1);
    cursorRow_ = std::clamp(display.cursorRow, 0, kTextRows - 1);
    Show();
}

void TerminalFrontEnd::Show() {
    if (!cells_) return;
    if (const auto size = Size(); size && (size->columns < kTextColumns || size->rows < kTextRows)) {
        if (noticeSize_ != size) {
            std::string notice(kResetAttributes);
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
    Write(renderer_.Render(*cells_, cursorColumn_, cursorRow_));
}

KeyEvent TerminalFrontEnd::NextKey() {
    if (closed_) return KeyEvent::EndOfInput();
    Start();
    for (;;) {
        if (!keys_.empty()) {
            const KeyEvent key = keys_.front();
            keys_.pop_front();
            return key;
        }
        if (inputEnded_) return KeyEvent::EndOfInput();

        pollfd fds[2] = {{inputFd_, POLLIN, 0}, {signals_->ResizeFd(), POLLIN, 0}};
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
        if ((fds[1].revents & POLLIN) && signals_->TakeResize()) {
            // Some terminals clear or reflow on resize: paint everything.
            renderer_.Invalidate();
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
    std::vector<KeyEvent> events;
    for (ssize_t i = 0; i < count; ++i) decoder_.Feed(buffer[i], events);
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
    Write(kResetAttributes);
    rawMode_.Restore();
    signals_.reset();
}

void TerminalFrontEnd::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(outputFd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EAGAIN) {
            pollfd fd = {outputFd_, POLLOUT, 0};
            poll(&fd, 1, -1);
        } else if (!(written < 0 && errno == EINTR)) {
            return;  // the terminal is gone; nothing more can be shown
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

}  // namespace duvo
