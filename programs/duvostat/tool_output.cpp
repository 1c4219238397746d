/*
 * Writes messages and results to the standard streams and remembers which of these were closed at
 * the start. GuardStandardStreams has to run before the other calls for that record to mean
 * anything.
 */
#include "programs/duvostat/tool_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "programs/duvostat/pc_text.h"

namespace duvo::stat {

namespace {

// Indexed by descriptor, and false until GuardStandardStreams finds that stream closed.
std::array<bool, 3> standardStreamClosed{};

}  // namespace

void WriteMessage(std::string_view message, std::string_view context) {
    std::string lines;
    std::size_t start = 0;
    while (start <= message.size()) {
        // Without a further line feed, find's npos is cut to the message's size, and start then
        // passes it and ends the loop. An empty message still gives one line.
        const std::size_t end = std::min(message.find('\n', start), message.size());
        lines += "duvostat: " + TerminalSafe(context) + TerminalSafe(message.substr(start, end - start)) + "\n";
        start = end + 1;
    }
    std::fwrite(lines.data(), 1, lines.size(), stderr);
}

void GuardStandardStreams() {
    // Going upwards matters: the lower descriptors are already filled, so open returns the one
    // being checked.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor is this one.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // Recorded even if /dev/null could not be opened.
        standardStreamClosed[static_cast<std::size_t>(fd)] = true;
        if (opened >= 0 && opened != fd) ::close(opened);
    }
}

bool StandardStreamWasClosed(int fd) {
    return fd >= STDIN_FILENO && fd <= STDERR_FILENO && standardStreamClosed[static_cast<std::size_t>(fd)];
}

void WriteStandardOutput(std::string_view text) {
    if (StandardStreamWasClosed(STDOUT_FILENO)) throw Failure{"standard output is closed"};
    // Output is buffered, so an error such as a full disk may show only at the flush.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        throw Failure{std::string("standard output: ") + std::strerror(errno)};
    }
}

}  // namespace duvo::stat
