#include "platform/terminal/session/terminal_modes.h"

#include <cerrno>

namespace duvo {

termios RawModeOf(const termios& original) {
    termios raw = original;
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT | PARMRK);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    // Output goes out as written: with OPOST and ONLCR every CR LF would
    // leave as CR CR LF, and a bare LF could not be used to move down.
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

bool RawMode::Enter(int fd) {
    if (active_) return true;
    if (calls_.get(fd, &saved_) != 0) return false;
    const termios raw = RawModeOf(saved_);
    int result;
    do {
        result = calls_.set(fd, TCSANOW, &raw);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return false;
    fd_ = fd;
    active_ = true;
    return true;
}

void RawMode::Restore() {
    if (!active_) return;
    active_ = false;
    while (calls_.set(fd_, TCSADRAIN, &saved_) != 0 && errno == EINTR) {
    }
}

}  // namespace duvo
