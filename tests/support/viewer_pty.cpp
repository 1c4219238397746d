/*
 * Runs the program in a forked child on the far side of a new pty and plays its user from the
 * master side. The constructor sizes the pty, forks and execs; after that the child's output is
 * read only in Drain, which feeds the emulated screen and, unless switched off, the kept output.
 * The waiting methods and Flood loop over Drain, while the stall methods leave it out so that the
 * output backs up. HangUp closes the master, and the child may be reaped only once, by End or by
 * the destructor.
 */
#include "tests/support/viewer_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace duvo::test {
namespace {

const std::string& ProgramPath() {
    static const std::string path = std::string(DUVO_BUILD_DIR) + "/duvoread";
    return path;
}

// The microseconds are added up before the division, so 600 us of user and 600 us of system time
// make 1 ms, not 0.
long CpuTime_ms(const rusage& usage) {
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

}  // namespace

long CpuTime_ms(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command name (which may hold blanks) start with
    // the state, field 3; utime and stime are fields 14 and 15.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number)
        if (number >= 14) ticks += std::stol(field);
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

Ending AwaitEnd(pid_t pid) {
    Ending ending;
    rusage usage{};
    for (int i = 0; i < 1000; ++i) {
        if (wait4(pid, &ending.status, WNOHANG, &usage) == pid) {
            ending.ended = true;
            break;
        }
        usleep(10'000);
    }
    // SIGKILL cannot be caught, so the blocking wait returns; `ended` stays false although the
    // status is filled in.
    if (!ending.ended) {
        kill(pid, SIGKILL);
        wait4(pid, &ending.status, 0, &usage);
    }
    ending.cpu_ms = CpuTime_ms(usage);
    ending.peakRss_kb = usage.ru_maxrss;
    return ending;
}

ViewerOnPty::ViewerOnPty(ViewerOptions options) : options_(options) {
    // Close-on-exec keeps the master out of the program: if it held a copy, HangUp would not close
    // the last one and no hang-up would follow.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    size.ws_xpixel = static_cast<unsigned short>(options.width_px);
    size.ws_ypixel = static_cast<unsigned short>(options.height_px);
    ioctl(master_, TIOCSWINSZ, &size);
    // The test never blocks on its own terminal.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    const std::string terminal = ptsname(master_);
    // Read before the program can change them.
    tcgetattr(master_, &modesAtStart_);
    pid_ = fork();
    // The parent leaves here, and so does a failed fork, whose -1 makes Started() false. What
    // follows runs in the child, which must end in exec or _exit and never return into the test.
    if (pid_ != 0) return;
    // A new session has no controlling terminal, which is what lets the open below take the pty as
    // one.
    setsid();
    const int fd = open(terminal.c_str(), O_RDWR);  // becomes the controlling terminal
    if (fd < 0) _exit(126);
    for (int standard = 0; standard <= 2; ++standard) dup2(fd, standard);
    if (fd > 2) close(fd);
    // The program starts as from a login shell, whatever the test runner
    // ignores or blocks, and outside any multiplexer, so it asks the probe.
    for (int number = 1; number < NSIG; ++number) signal(number, SIG_DFL);
    // Set after the loop, which would undo it; an ignored signal stays ignored across exec.
    if (options.ignoreHangUp) signal(SIGHUP, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!options.dumpCore) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    } else {
        rlimit core{};
        getrlimit(RLIMIT_CORE, &core);
        core.rlim_cur = core.rlim_max;
        setrlimit(RLIMIT_CORE, &core);
    }
    unsetenv("TMUX");
    unsetenv("STY");
    unsetenv("TERM_PROGRAM");
    setenv("TERM", "xterm-256color", 1);
    execl(ProgramPath().c_str(), ProgramPath().c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

ViewerOnPty::~ViewerOnPty() {
    HangUp();
    if (pid_ > 0 && !ended_) AwaitEnd(pid_);
}

void ViewerOnPty::Drain(int wait_ms) {
    pollfd fd{master_, POLLIN, 0};
    // Only the first poll waits `wait_ms`; later ones take what is ready and end the loop when
    // nothing is.
    for (int timeout = wait_ms; master_ >= 0 && poll(&fd, 1, timeout) > 0; timeout = 0) {
        char buffer[16384];
        const ssize_t count = read(master_, buffer, sizeof buffer);
        if (count <= 0) {
            // Linux reports EIO on the master once the other side is closed; EAGAIN only means
            // there is nothing to read yet.
            terminalClosed_ = count == 0 || errno == EIO;
            return;
        }
        const std::string_view bytes(buffer, static_cast<std::size_t>(count));
        if (keepOutput_) output_ += bytes;
        screen_.Feed(bytes);
    }
}

bool ViewerOnPty::WaitForRow(int row, const std::string& text) {
    for (int i = 0; i < 1000; ++i) {
        if (screen_.RowText(row).starts_with(text)) return true;
        Drain(10);
    }
    return false;
}

bool ViewerOnPty::WaitForOutput(std::string_view bytes, std::size_t from) {
    for (int i = 0; i < 1000; ++i) {
        if (output_.find(bytes, from) != std::string::npos) return true;
        Drain(10);
    }
    return false;
}

bool ViewerOnPty::ReachRecordScreen() {
    if (!WaitForRow(23, "Hit [Enter]")) return false;
    return Type("\r") && WaitForRow(0, "DUVO Reader!  Version 1.0");
}

bool ViewerOnPty::Type(std::string_view bytes) {
    return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::size_t ViewerOnPty::Flood(std::string_view bytes) {
    std::size_t sent = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sent < bytes.size() && !terminalClosed_ && std::chrono::steady_clock::now() < deadline) {
        const std::string_view chunk = bytes.substr(sent, 65536);
        const ssize_t count = write(master_, chunk.data(), chunk.size());
        if (count > 0) sent += static_cast<std::size_t>(count);
        if (count < 0 && errno != EAGAIN && errno != EINTR) break;
        // With the input queue full the program has to get on first: reading its output keeps it
        // from blocking in write, and the wait of up to 1 ms keeps this loop from spinning.
        Drain(count > 0 ? 0 : 1);
    }
    return sent;
}

bool ViewerOnPty::StallOutput() {
    return StallOutputBy([this] { Type("\r\r\r\r\r\r\r\r"); });  // each paints the next day
}

void ViewerOnPty::Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_xpixel = static_cast<unsigned short>(options_.width_px);
    size.ws_ypixel = static_cast<unsigned short>(options_.height_px);
    ioctl(master_, TIOCSWINSZ, &size);
}

bool ViewerOnPty::StallOutputBy(const std::function<void()>& step) {
    for (int i = 0; i < 500; ++i) {
        // The system call the program is blocked in, from /proc; -1 if it runs.
        std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
        long number = -1;
        in >> number;
        // Looked at before the step, so a program already stalled gets no more input.
        if (number == SYS_write) return true;
        step();
        usleep(10'000);
    }
    return false;
}

termios ViewerOnPty::Modes() const {
    // On Linux the master's modes are its terminal side's.
    termios modes{};
    tcgetattr(master_, &modes);
    return modes;
}

void ViewerOnPty::HangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

Ending ViewerOnPty::End() {
    // Keeps the destructor from waiting again for a pid already reaped.
    ended_ = true;
    return AwaitEnd(pid_);
}

}  // namespace duvo::test
