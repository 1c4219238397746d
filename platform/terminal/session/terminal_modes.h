#pragma once

// The keyboard mode the viewer reads keys in, and giving the terminal back.
//
// Raw mode: bytes arrive one by one as typed, without echo, and none of them
// is acted on by the terminal driver: Ctrl-C arrives as byte 3 (the program
// treats it as Ctrl-Break), Ctrl-Z as byte 26, Ctrl-S and Ctrl-Q as keys, CR
// stays CR. Output processing is off too, so the bytes written reach the
// terminal as they are (no CR added before each LF); the saved modes, output
// flags included, come back exactly on the way out.

#include <termios.h>

namespace duvo {

// What raw mode makes of the terminal modes `original`.
termios RawModeOf(const termios& original);

// The terminal driver's two calls that raw mode makes; tests put their own.
struct TerminalModeCalls {
    int (*get)(int fd, termios* modes) = ::tcgetattr;
    int (*set)(int fd, int when, const termios* modes) = ::tcsetattr;
};

class RawMode {
public:
    RawMode() = default;
    explicit RawMode(TerminalModeCalls calls) : calls_(calls) {}
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;
    ~RawMode() { Restore(); }

    // Saves the modes of the terminal on `fd` and switches it to raw mode.
    // Keys typed ahead are kept. A switch cut short by a signal is tried
    // again. False, with nothing changed, when `fd` is not a terminal or its
    // modes cannot be read or set; then Restore does nothing.
    bool Enter(int fd);

    // Puts the saved modes back once the output has drained (again when a
    // signal cuts it short; once when it fails otherwise); nothing when not
    // entered.
    void Restore();

    bool Active() const { return active_; }
    int Fd() const { return fd_; }
    const termios& Saved() const { return saved_; }

private:
    TerminalModeCalls calls_;
    int fd_ = -1;
    termios saved_{};
    bool active_ = false;
};

}  // namespace duvo
