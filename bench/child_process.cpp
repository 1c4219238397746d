#include "bench/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace duvo::bench {
namespace {

// In the child, between fork and exec: only async-signal-safe calls, plus
// putenv on strings the parent made.
[[noreturn]] void BecomeChild(const ChildLaunch& launch, char* const* arguments, const std::vector<char*>& environment) {
    if (launch.ownTerminal) {
        setsid();
        ioctl(launch.inputFd, TIOCSCTTY, 0);
    }
    const int nothing = open("/dev/null", O_RDWR);
    dup2(launch.inputFd >= 0 ? launch.inputFd : nothing, STDIN_FILENO);
    dup2(launch.outputFd >= 0 ? launch.outputFd : nothing, STDOUT_FILENO);
    dup2(launch.errorFd >= 0 ? launch.errorFd : nothing, STDERR_FILENO);
    if (launch.extraFd == 3) {
        fcntl(3, F_SETFD, 0);  // dup2 onto itself would keep close-on-exec
    } else if (launch.extraFd >= 0) {
        dup2(launch.extraFd, 3);
    }
    for (char* setting : environment) putenv(setting);
    if (chdir(launch.folder.c_str()) != 0) _exit(126);
    execv(arguments[0], arguments);
    _exit(127);
}

}  // namespace

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

pid_t StartChild(const ChildLaunch& launch) {
    std::vector<std::string> strings = launch.arguments;
    std::vector<char*> arguments;
    for (std::string& argument : strings) arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    std::vector<std::string> settings = launch.environment;
    std::vector<char*> environment;
    for (std::string& setting : settings) environment.push_back(setting.data());

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("cannot start " + launch.arguments[0]);
    if (child == 0) BecomeChild(launch, arguments.data(), environment);
    return child;
}

int WaitForChild(pid_t child, int timeout_ms) {
    const Clock::time_point start = Clock::now();
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0) return -1;
        if (MillisecondsSince(start) > timeout_ms) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Pty::Pty(int columns, int rows, int width_px, int height_px) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        throw std::runtime_error("cannot open a pseudo-terminal");
    terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) throw std::runtime_error("cannot open the pseudo-terminal's terminal side");
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_xpixel = static_cast<unsigned short>(width_px);
    size.ws_ypixel = static_cast<unsigned short>(height_px);
    ioctl(master, TIOCSWINSZ, &size);
}

Pty::~Pty() {
    if (terminal >= 0) close(terminal);
    if (master >= 0) close(master);
}

ChildLaunch TerminalChild(std::vector<std::string> arguments, const std::filesystem::path& folder, const Pty& pty) {
    ChildLaunch launch;
    launch.arguments = std::move(arguments);
    launch.folder = folder;
    launch.inputFd = launch.outputFd = launch.errorFd = pty.terminal;
    launch.ownTerminal = true;
    launch.environment = {"TERM=xterm-256color"};
    return launch;
}

void AnswerDeviceAttributes(int master, const std::string& output, bool& answered, std::string_view answers) {
    if (answered || output.find("\x1b[c") == std::string::npos) return;
    answered = write(master, answers.data(), answers.size()) == static_cast<ssize_t>(answers.size());
}

bool ReadUntil(int fd, std::string& bytes, int timeout_ms, const std::function<bool(const std::string&)>& enough) {
    const Clock::time_point start = Clock::now();
    char buffer[16384];
    while (!enough(bytes)) {
        const int left_ms = timeout_ms - static_cast<int>(MillisecondsSince(start));
        if (left_ms <= 0) return false;
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, left_ms) <= 0) continue;
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count <= 0) return enough(bytes);
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
}

std::string ReadUntilQuiet(int fd, int quiet_ms, int timeout_ms) {
    const Clock::time_point start = Clock::now();
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const int left_ms = timeout_ms - static_cast<int>(MillisecondsSince(start));
        if (left_ms <= 0) return bytes;
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, bytes.empty() ? left_ms : std::min(quiet_ms, left_ms)) <= 0) {
            if (!bytes.empty()) return bytes;
            continue;
        }
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count <= 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace duvo::bench
