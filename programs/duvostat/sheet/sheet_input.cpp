/*
 * Hands out a file or standard input byte by byte through one fixed buffer. Peek calls Refill when
 * the buffer is too short for the byte asked for, and Skip and Take build on Peek, so position,
 * line and column advance only in Skip.
 */
#include "programs/duvostat/sheet/sheet_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "programs/duvostat/tool_output.h"

namespace duvo::stat {

SheetInput::SheetInput(const std::optional<std::string>& name) {
    if (!name || *name == "-") {
        name_ = "standard input";
        if (StandardStreamWasClosed(STDIN_FILENO)) throw Failure{"standard input is closed"};
        fd_ = STDIN_FILENO;
        return;
    }
    name_ = *name;
    do {
        fd_ = ::open(name->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) throw Failure{name_ + ": " + std::strerror(errno)};
    ownsFd_ = true;
}

// Standard input is borrowed and stays open; only a descriptor opened by the constructor is
// closed.
SheetInput::~SheetInput() {
    if (ownsFd_) ::close(fd_);
}

void SheetInput::Refill(std::size_t needed_bytes) {
    // The bytes not yet taken move to the front; then the block is topped up,
    // waiting (on a pipe or a terminal) only for the bytes looked at.
    std::memmove(buffer_.data(), buffer_.data() + position_, filled_bytes_ - position_);
    filled_bytes_ -= position_;
    position_ = 0;
    while (!ended_ && filled_bytes_ < needed_bytes) {
        // Peek asks for at most 8 bytes, so at most 7 are held here and a whole block still fits:
        // 7 + 65536 = 65543, within the buffer's 65544.
        const ssize_t count = ::read(fd_, buffer_.data() + filled_bytes_, kBlock_bytes);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw Failure{std::string("cannot be read: ") + std::strerror(errno)};
        if (count == 0) ended_ = true;
        filled_bytes_ += static_cast<std::size_t>(count);
    }
}

int SheetInput::Peek(std::size_t ahead) {
    // Once ended_ is set, no further read is made, so a terminal is not asked again after its end
    // of input.
    if (position_ + ahead >= filled_bytes_ && !ended_) Refill(ahead + 1);
    return position_ + ahead < filled_bytes_ ? static_cast<unsigned char>(buffer_[position_ + ahead]) : kEnd;
}

void SheetInput::Skip() {
    if (Peek() == kEnd) return;
    if (buffer_[position_++] == '\n') {
        ++line_;
        column_ = 1;
    } else {
        ++column_;
    }
}

bool SheetInput::Take(char c) {
    // The cast makes bytes from 0x80 up comparable with Peek's result and keeps 0xFF distinct from
    // kEnd.
    if (Peek() != static_cast<unsigned char>(c)) return false;
    Skip();
    return true;
}

}  // namespace duvo::stat
