#include "platform/terminal/session/terminal_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <vector>

#include "platform/terminal/cells/ecma48.h"

namespace duvo {
namespace {

// Every signal whose default action ends the process, the crash signals
// among them (they keep their core dumps: the default action runs after the
// give-back). The real-time signals are added at run time: their range is
// the C library's to choose.
constexpr std::array kFixedEndingSignals = {
    SIGTERM, SIGHUP,  SIGQUIT, SIGINT, SIGPIPE, SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
    SIGXFSZ, SIGSYS,  SIGTRAP, SIGIO,  SIGPWR,  SIGSTKFLT, SIGILL,  SIGABRT, SIGSEGV,   SIGBUS,  SIGFPE,
};

std::vector<int> EndingSignals() {
    std::vector<int> signals(kFixedEndingSignals.begin(), kFixedEndingSignals.end());
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) signals.push_back(number);
    return signals;
}

// A stack overflow is a SIGSEGV with no stack left to run the handler on;
// this one gives it room. Set once and kept.
constexpr std::size_t kHandlerStackBytes = 64 * 1024;

// Read only by the handlers; set before they are installed and cleared after
// they are removed.
int gTerminalFd = -1;
bool gHaveSavedModes = false;
termios gSavedModes{};
int gOutputFd = -1;
int gRepaintWriteFd = -1;
// What the repaint pipe carries for a SIGCONT; a SIGWINCH writes 1.
constexpr char kResumedByte = 2;
// The handlers read the length first; it is zero while the bytes change.
char gGiveBack[SignalGuard::kMaxGiveBackBytes];
volatile sig_atomic_t gGiveBackLength = 0;

// The signals handled and what they did before, in the same order.
std::vector<int> gEndingSignals;
std::vector<struct sigaction> gPreviousEnding;
constexpr std::array kRepaintSignals = {SIGWINCH, SIGCONT};
std::array<struct sigaction, kRepaintSignals.size()> gPreviousRepaint{};
struct sigaction gPreviousStop {};  // kept while there are saved modes

// Writes the bytes only if the output takes them at once: a terminal that
// has stopped reading (a stalled SSH link, a stopped pager) must not keep a
// signal from ending the program. Where the output is full, what is queued
// for the terminal is thrown away first (TCOFLUSH; the screen is left as it
// was anyway) so that the give-back fits: without it the cursor stayed
// hidden, the colours set, and a sixel image's string open to swallow the
// shell's output. The give-back starts by ending any control string, so a
// sequence the flush cut short ends harmlessly. The file status flags are
// the open file's, shared with the shell, so O_NONBLOCK is taken back
// straight after. Only async-signal-safe calls: fcntl, write, tcflush.
ssize_t WriteOnce(int fd, const char* bytes, std::size_t length) {
    ssize_t written;
    do {
        written = write(fd, bytes, length);
    } while (written < 0 && errno == EINTR);
    return written;
}

void WriteWithoutWaiting(int fd, const char* bytes, std::size_t length) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return;
    if (!(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return;
    if (WriteOnce(fd, bytes, length) != static_cast<ssize_t>(length) && tcflush(fd, TCOFLUSH) == 0)
        WriteOnce(fd, bytes, length);
    if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
}

// The saved modes and the give-back bytes. TCSANOW does not wait for the
// output to drain. Only async-signal-safe calls: tcsetattr, those of
// WriteWithoutWaiting.
void GiveTerminalBack() {
    if (gHaveSavedModes) tcsetattr(gTerminalFd, TCSANOW, &gSavedModes);
    if (gOutputFd >= 0 && gGiveBackLength > 0)
        WriteWithoutWaiting(gOutputFd, gGiveBack, static_cast<std::size_t>(gGiveBackLength));
}

// Only async-signal-safe calls: those above, sigaction, raise.
void RestoreAndReraise(int signalNumber) {
    const int savedErrno = errno;
    GiveTerminalBack();
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signalNumber, &defaultAction, nullptr);
    // Still blocked inside this handler; delivered, with the default action,
    // as soon as the handler returns. (A fault that raised SIGSEGV, SIGBUS,
    // SIGILL or SIGFPE happens again on return, now with the default action.)
    raise(signalNumber);
    errno = savedErrno;
}

void WakeToRepaint(int signalNumber) {
    const int savedErrno = errno;
    const char byte = signalNumber == SIGCONT ? kResumedByte : 1;
    const ssize_t ignored = write(gRepaintWriteFd, &byte, 1);
    (void)ignored;
    errno = savedErrno;
}

// Gives the terminal back, stops, and once continued takes it again. The
// SIGCONT that continues the program asks for the repaint. Only
// async-signal-safe calls: those of GiveTerminalBack, tcgetattr, sigaction,
// sigprocmask, raise.
void StopAndResume(int) {
    const int savedErrno = errno;
    termios ownModes{};
    const bool haveOwnModes = gHaveSavedModes && tcgetattr(gTerminalFd, &ownModes) == 0;
    GiveTerminalBack();

    // Stop now, by the default action: SIGTSTP is blocked while its handler
    // runs, so unblock it for the raise.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);

    // Continued.
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    action.sa_handler = StopAndResume;
    action.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &action, nullptr);
    if (haveOwnModes) tcsetattr(gTerminalFd, TCSANOW, &ownModes);
    errno = savedErrno;
}

void Install(int signalNumber, void (*handler)(int), struct sigaction& previous, bool keepIgnored) {
    sigaction(signalNumber, nullptr, &previous);
    if (keepIgnored && previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_ONSTACK;
    sigaction(signalNumber, &action, nullptr);
}

// Gives the handlers a stack of their own, unless one is set already (a
// sanitizer's, say).
void EnsureHandlerStack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    alignas(16) static char stack[kHandlerStackBytes];
    stack_t own{};
    own.ss_sp = stack;
    own.ss_size = sizeof stack;
    sigaltstack(&own, nullptr);
}

}  // namespace

SignalGuard::SignalGuard(int terminalFd, const termios* saved, int outputFd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        repaintReadFd_ = fds[0];
        gRepaintWriteFd = fds[1];
    }
    gTerminalFd = terminalFd;
    gHaveSavedModes = saved != nullptr;
    if (saved) gSavedModes = *saved;
    gOutputFd = outputFd;
    SetGiveBackBytes(kResetAttributes);
    EnsureHandlerStack();
    gEndingSignals = EndingSignals();
    gPreviousEnding.assign(gEndingSignals.size(), {});
    // Each handler goes in with the same call that reads what was there; a
    // signal that was ignored gets that back. Meanwhile they are blocked, so
    // none can reach the handler where it was to stay ignored: one that came
    // is dropped again with SIG_IGN. (One call a signal instead of two: the
    // program starts every run with this.)
    sigset_t ending;
    sigemptyset(&ending);
    for (int number : gEndingSignals) sigaddset(&ending, number);
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, &ending, &mask);
    struct sigaction endingAction {};
    endingAction.sa_handler = RestoreAndReraise;
    sigemptyset(&endingAction.sa_mask);
    endingAction.sa_flags = SA_RESTART | SA_ONSTACK;
    for (std::size_t i = 0; i < gEndingSignals.size(); ++i) {
        sigaction(gEndingSignals[i], &endingAction, &gPreviousEnding[i]);
        if (gPreviousEnding[i].sa_handler == SIG_IGN) sigaction(gEndingSignals[i], &gPreviousEnding[i], nullptr);
    }
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    if (gRepaintWriteFd >= 0) {
        for (std::size_t i = 0; i < kRepaintSignals.size(); ++i)
            Install(kRepaintSignals[i], WakeToRepaint, gPreviousRepaint[i], false);
    }
    // Only a terminal in modes of the program's own needs giving back before
    // a stop.
    if (gHaveSavedModes) Install(SIGTSTP, StopAndResume, gPreviousStop, true);
}

SignalGuard::~SignalGuard() {
    // An ignored one was left as it was.
    for (std::size_t i = 0; i < gEndingSignals.size(); ++i)
        if (gPreviousEnding[i].sa_handler != SIG_IGN) sigaction(gEndingSignals[i], &gPreviousEnding[i], nullptr);
    if (gHaveSavedModes) sigaction(SIGTSTP, &gPreviousStop, nullptr);
    if (gRepaintWriteFd >= 0) {
        for (std::size_t i = 0; i < kRepaintSignals.size(); ++i)
            sigaction(kRepaintSignals[i], &gPreviousRepaint[i], nullptr);
        close(gRepaintWriteFd);
        close(repaintReadFd_);
    }
    gRepaintWriteFd = -1;
    gGiveBackLength = 0;
    gHaveSavedModes = false;
    gTerminalFd = -1;
    gOutputFd = -1;
}

void SignalGuard::SetGiveBackBytes(std::string_view bytes) {
    gGiveBackLength = 0;
    const std::size_t length = std::min(bytes.size(), kMaxGiveBackBytes);
    std::copy_n(bytes.data(), length, gGiveBack);
    gGiveBackLength = static_cast<sig_atomic_t>(length);
}

bool SignalGuard::TakeRepaint(bool* resumed) {
    bool asked = false;
    char buffer[64];
    for (ssize_t count; repaintReadFd_ >= 0 && (count = read(repaintReadFd_, buffer, sizeof buffer)) > 0;) {
        asked = true;
        if (resumed && std::find(buffer, buffer + count, kResumedByte) != buffer + count) *resumed = true;
    }
    return asked;
}

}  // namespace duvo
