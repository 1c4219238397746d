#pragma once

// build/duvoread on a pseudo-terminal of its own, as a user runs it over SSH:
// a fresh session whose controlling terminal is a new pty, in the current
// folder. The test holds the master side: it is the user's terminal (it
// reads the picture, types the keys, answers the graphics probe), and
// closing it is the hang-up.

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>

#include "tests/support/vterm_screen.h"

namespace duvo::test {

// How a run of the program ended.
struct Ending {
    bool ended = false;  // false: still there after the guard, and killed
    int status = 0;
    long cpu_ms = 0;     // the whole run's
    long peakRss_kb = 0;
};

// Waits for the child to end, for at most 10 s (a guard against hanging the
// suite, not a measure). A child still there is killed.
Ending AwaitEnd(pid_t pid);

// User plus system CPU time of a running process, from /proc.
long CpuTime_ms(pid_t pid);

struct ViewerOptions {
    bool ignoreHangUp = false;  // SIGHUP ignored, as under nohup
    // The pixel size the terminal reports (0: none, so the program asks).
    int width_px = 0;
    int height_px = 0;
    // A crash leaves a core file (in the current folder) instead of none.
    bool dumpCore = false;
};

class ViewerOnPty {
public:
    explicit ViewerOnPty(ViewerOptions options = {});
    ~ViewerOnPty();
    ViewerOnPty(const ViewerOnPty&) = delete;
    ViewerOnPty& operator=(const ViewerOnPty&) = delete;

    bool Started() const { return master_ >= 0 && pid_ > 0; }
    pid_t Pid() const { return pid_; }
    int Master() const { return master_; }

    // Reads the program's output until row `row` shows `text`, or until the
    // output holds `bytes` (10 s at most).
    bool WaitForRow(int row, const std::string& text);
    // `from`: the output's first byte to look at.
    bool WaitForOutput(std::string_view bytes, std::size_t from = 0);
    // Reads whatever output is there, waiting up to `wait_ms` for the first.
    void Drain(int wait_ms = 0);
    // Everything read so far.
    const std::string& Output() const { return output_; }
    const VtermScreen& Screen() const { return screen_; }

    // Past the title screen to the record screen of day 1.
    bool ReachRecordScreen();

    // Bytes typed (or answered) at the terminal; false if they did not all
    // go in at once.
    bool Type(std::string_view bytes);
    // Bytes typed as fast as the program takes them, its output read
    // meanwhile, until all went in or its side of the terminal closed (30 s
    // at most). How many went in.
    std::size_t Flood(std::string_view bytes);
    // Types day steps, not reading the output, until the program has
    // filled it and waits to write more: the terminal has stopped reading
    // (a stalled link, a stopped pager). True once it is blocked in write.
    bool StallOutput();
    // The same, with `step` doing what makes the program write (a resize).
    bool StallOutputBy(const std::function<void()>& step);
    // The terminal resized, in cells, its pixel size kept: the program gets
    // SIGWINCH.
    void Resize(int columns, int rows);
    // Whether the program's side of the terminal has closed (it ended).
    bool TerminalClosed() const { return terminalClosed_; }
    // Whether the output read so far is kept (else only the screen is fed).
    void KeepOutput(bool keep) { keepOutput_ = keep; }

    // The terminal's modes now, as the program's side of the pty has them.
    termios Modes() const;
    // The modes before the program started, to compare the given-back ones
    // with (read after the start, they may be the program's raw ones).
    const termios& ModesAtStart() const { return modesAtStart_; }

    void HangUp();
    Ending End();

private:
    int master_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    bool terminalClosed_ = false;
    bool keepOutput_ = true;
    std::string output_;
    VtermScreen screen_;
    termios modesAtStart_{};
    ViewerOptions options_;
};

}  // namespace duvo::test
