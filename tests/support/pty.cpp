/*
 * Opens a pseudo-terminal pair and moves bytes between the test and the terminal side. The object
 * owns both descriptors, and -1 marks one that is not open.
 */
#include "tests/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace duvo::test {

Pty::Pty(int columns, int rows) {
    // O_NOCTTY keeps the pair from becoming the test process's controlling terminal.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    // Returning early leaves terminal_ at -1, which is how Ok() reports the failure.
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    terminal_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    Resize(columns, rows);
}

Pty::~Pty() {
    CloseMaster();
    if (terminal_ >= 0) close(terminal_);
}

void Pty::Resize(int columns, int rows, int width_px, int height_px) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_xpixel = static_cast<unsigned short>(width_px);
    size.ws_ypixel = static_cast<unsigned short>(height_px);
    ioctl(master_, TIOCSWINSZ, &size);
}

void Pty::Type(std::string_view keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }

std::string Pty::Output() {
    std::string bytes;
    char buffer[4096];
    pollfd fd{master_, POLLIN, 0};
    // A zero timeout takes what is ready now and does not wait for more.
    while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
        const ssize_t count = read(master_, buffer, sizeof buffer);
        if (count <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

void Pty::CloseMaster() {
    if (master_ >= 0) close(master_);
    // Resetting to -1 lets the destructor call this again without closing the descriptor twice.
    master_ = -1;
}

std::string ReadToEnd(int fd) {
    std::string bytes;
    char buffer[4096];
    // Blocks until the end of the data; a read error ends the loop too.
    for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(count));
    return bytes;
}

}  // namespace duvo::test
