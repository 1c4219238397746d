/*
 * Runs Xvfb as a child process that chooses its own display number, reads that number from a pipe,
 * and ends the server when the object goes.
 */
#include "bench/x_display.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "bench/child_process.h"

namespace duvo::bench {

XDisplay::XDisplay() {
    const char* server = "/usr/bin/Xvfb";
    if (access(server, X_OK) != 0) return;
    int display[2];
    if (pipe2(display, O_CLOEXEC) != 0) return;
    ChildLaunch launch;
    launch.arguments = {server, "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
    launch.folder = "/";
    launch.extraFd = display[1];
    server_ = StartChild(launch);
    // Once the parent's write end is closed, the pipe can reach its end if the server exits
    // without writing.
    close(display[1]);
    // Xvfb writes the display's number on fd 3 once it takes clients.
    std::string number;
    ReadUntil(display[0], number, 10000, [](const std::string& bytes) { return bytes.find('\n') != std::string::npos; });
    close(display[0]);
    // "99" and a newline give ":99"; a bare newline or a timeout leaves the name empty.
    if (const std::size_t end = number.find('\n'); end != std::string::npos && end > 0)
        name_ = ":" + number.substr(0, end);
}

XDisplay::~XDisplay() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    WaitForChild(server_, 5000);
}

}  // namespace duvo::bench
