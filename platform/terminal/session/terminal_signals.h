#pragma once

// Signals while the viewer owns the terminal.
//
// Every signal whose default action ends the program (SIGTERM, SIGHUP,
// SIGQUIT, SIGINT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
// SIGXCPU, SIGXFSZ, SIGSYS, SIGTRAP, SIGIO, SIGPWR, SIGSTKFLT, the real-time
// signals, and the crash signals SIGILL, SIGABRT, SIGSEGV, SIGBUS, SIGFPE)
// first puts the saved terminal modes back and writes the give-back bytes (a
// colour reset, unless the front end set others), then ends the program by
// the same signal with its default action, so the parent still sees what
// ended it and the crash signals still dump core. A signal that was ignored
// when the guard was set up stays ignored. The handlers never wait: where
// the output is full (a terminal that has stopped reading), what is queued
// for it is thrown away so that the give-back bytes still go, and a
// terminal that has stopped reading cannot keep the program alive. They run
// on a stack of their own, so a stack overflow is given back too.
//
// SIGTSTP from outside (`kill -TSTP`; the keyboard's Ctrl-Z is a key in raw
// mode) gives the terminal back in the same way and then stops the program;
// when it is continued, it takes the modes it had again.
//
// SIGWINCH and SIGCONT wake the key wait to paint the screen anew (after a
// resize, or after whatever the shell showed while the program was
// stopped): the handlers write to a pipe that the front end polls beside its
// input.
//
// The handlers use process-wide state, so one guard exists at a time.

#include <termios.h>

#include <string_view>

namespace duvo {

class SignalGuard {
public:
    // `saved` (may be null: nothing to restore) are the modes to put back on
    // `terminalFd`; the colour reset goes to `outputFd`.
    SignalGuard(int terminalFd, const termios* saved, int outputFd);
    ~SignalGuard();
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

    // Readable after a SIGWINCH or SIGCONT.
    int RepaintFd() const { return repaintReadFd_; }

    // True if a SIGWINCH or SIGCONT came since the last call; empties the
    // pipe. `resumed`, if given, is set when a SIGCONT was among them.
    bool TakeRepaint(bool* resumed = nullptr);

    // What the handlers write to the output before the program ends; at most
    // kMaxGiveBackBytes, longer is cut.
    static constexpr std::size_t kMaxGiveBackBytes = 64;
    void SetGiveBackBytes(std::string_view bytes);

private:
    int repaintReadFd_ = -1;
};

}  // namespace duvo
