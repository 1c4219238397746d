/*
 * Launches the programs the bench measures, gives them a pseudo-terminal when they need one, and
 * collects their output under time limits. A `Pty` is opened first, `TerminalChild` fills a launch
 * from it, and `StartChild` turns the launch into a process. The reading functions then follow the
 * master side while `AnswerDeviceAttributes` replies to the program's query. `WaitForChild` comes
 * last and reaps the child, so a started child needs one call of it.
 */
#include "bench/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace duvo::bench {
namespace {

// Fails the launch, naming the program, when a posix_spawn call does.
void Check(int error, const ChildLaunch& launch) {
    // The posix_spawn calls return the error number instead of setting errno. The message reads
    // `arguments[0]`, so a launch needs at least one argument.
    if (error != 0)
        throw std::runtime_error("cannot start " + launch.arguments[0] + ": " + std::strerror(error));
}

// Our environment, with the launch's settings in place of ours of the same
// names.
std::vector<std::string> EnvironmentOf(const ChildLaunch& launch) {
    std::vector<std::string> settings;
    for (char** setting = environ; *setting; ++setting) {
        const std::string_view ours = *setting;
        const std::string_view name = ours.substr(0, ours.find('='));
        // The '=' is part of the comparison, so a given `TERM=xterm-256color` drops our `TERM=...`
        // but keeps our `TERMINFO=...`.
        const bool replaced = std::any_of(launch.environment.begin(), launch.environment.end(),
                                          [&](const std::string& given) { return given.starts_with(std::string(name) + '='); });
        if (!replaced) settings.emplace_back(ours);
    }
    settings.insert(settings.end(), launch.environment.begin(), launch.environment.end());
    return settings;
}

// The pointers lead into the strings themselves: the vector must stay alive and unchanged while
// they are in use. The null at the end is how exec finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& string : strings) pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// posix_spawn, not fork: the bench holds a large heap by the time it starts
// programs, and copying its page tables for each child (several
// milliseconds at a few hundred MB) would be timed with every run, ours and
// the anchor's alike, narrowing their ratio.
pid_t StartChild(const ChildLaunch& launch) {
    std::vector<std::string> argumentStrings = launch.arguments;
    std::vector<std::string> environmentStrings = EnvironmentOf(launch);
    std::vector<char*> arguments = Pointers(argumentStrings);
    std::vector<char*> environment = Pointers(environmentStrings);

    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    Check(posix_spawnattr_init(&attributes), launch);
    Check(posix_spawn_file_actions_init(&actions), launch);
    // Given to the child as its fd 3 from a copy, whatever number it has
    // here, since dup2 onto itself would keep it close-on-exec.
    const int extra = launch.extraFd >= 0 ? fcntl(launch.extraFd, F_DUPFD_CLOEXEC, 10) : -1;
    // The child opens this path, so `self` is the child, which still has the terminal under the
    // same number: close-on-exec descriptors are closed only at exec, after the file actions.
    const std::string terminalPath = "/proc/self/fd/" + std::to_string(launch.inputFd);
    int error = 0;
    // Keeps the first error. Later steps still run, but the spawn is skipped and the failure is
    // thrown once everything is released.
    const auto then = [&](int result) {
        if (error == 0) error = result;
    };
    if (launch.ownTerminal) {
        // In a session of its own, the terminal opened again becomes its
        // controlling terminal.
        then(posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID));
        then(posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, terminalPath.c_str(), O_RDWR, 0));
    } else if (launch.inputFd >= 0) {
        then(posix_spawn_file_actions_adddup2(&actions, launch.inputFd, STDIN_FILENO));
    } else {
        then(posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
    }
    const std::pair<int, int> outputs[] = {{launch.outputFd, STDOUT_FILENO}, {launch.errorFd, STDERR_FILENO}};
    for (const auto& [fd, number] : outputs) {
        if (fd >= 0) then(posix_spawn_file_actions_adddup2(&actions, fd, number));
        else then(posix_spawn_file_actions_addopen(&actions, number, "/dev/null", O_WRONLY, 0));
    }
    // The copy's number is 10 or higher, so the actions on 0 to 2 before this cannot have
    // overwritten it.
    if (extra >= 0) then(posix_spawn_file_actions_adddup2(&actions, extra, 3));
    // The folder changes before exec, so a relative `arguments[0]` is looked up from
    // `launch.folder`, not from the bench's own folder.
    then(posix_spawn_file_actions_addchdir_np(&actions, launch.folder.c_str()));
    pid_t child = -1;
    if (error == 0) error = posix_spawn(&child, arguments[0], &actions, &attributes, arguments.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (extra >= 0) close(extra);
    Check(error, launch);
    return child;
}

int WaitForChild(pid_t child, int timeout_ms) {
    // The end is seen the moment it comes, through a pidfd: a look every few
    // milliseconds would round runs of a few milliseconds to its step.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    bool ended = false;
    if (pidfd >= 0) {
        pollfd end{pidfd, POLLIN, 0};
        // A pidfd turns readable when the process ends, but polling does not reap it; the
        // `waitpid` at the end does.
        ended = poll(&end, 1, timeout_ms) > 0;
        close(pidfd);
    } else {
        // No pidfd (a kernel before 5.3): looks at short intervals.
        const Clock::time_point start = Clock::now();
        for (int status = 0; MillisecondsSince(start) <= timeout_ms;) {
            const pid_t done = waitpid(child, &status, WNOHANG);
            if (done < 0) return -1;
            // This `waitpid` has already reaped the child, so the function must return here: the
            // id may be reused, and the kill below would hit another process.
            if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // A child that ends just after the timeout is still unreaped, so its id cannot belong to
    // another process yet. One killed here gives 128 + 9 = 137.
    if (!ended) kill(child, SIGKILL);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Pty::Pty(int columns, int rows, int width_px, int height_px) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        throw std::runtime_error("cannot open a pseudo-terminal");
    // Kept open for the life of the `Pty`, so the master side does not report an end when the
    // child exits: reads there run into their time limit instead.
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
        // Worked out anew each round, so the limit covers the whole call, not each read: with 1000
        // ms and 300 gone, the next poll waits at most 700.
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
        // The first byte may take all the time left; after it, each wait is at most `quiet_ms`.
        // With 50 and 1000 ms, output that stops at 300 returns near 350.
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
