#pragma once

// The anchor: ncurses' optimised refresh painting the same cells in the same
// colours, so our painter's bytes can be set beside a mature one's.
//
// It runs ncurses on a terminal description of xterm-256color (colours 0-15
// are the same 30-37/90-97 and 40-47/100-107 SGRs we send), or for 24-bit
// colour of xterm-direct2 (SGR 38:2:R:G:B) with the PC's exact values, at 80x25, writing into a
// memory file instead of a terminal. Every cell gets an explicit
// colour pair, light grey on black included, as ours does: nothing is left to
// the terminal's default colours.
//
// Only one painter may exist at a time (ncurses keeps process-wide state).

#include <cstdio>
#include <string>

#include "platform/terminal/cells/terminal_cells.h"

struct screen;

namespace duvo::bench {

class CursesPainter {
public:
    explicit CursesPainter(bool directColour = false);
    ~CursesPainter();
    CursesPainter(const CursesPainter&) = delete;
    CursesPainter& operator=(const CursesPainter&) = delete;

    // The bytes of one refresh that shows `cells` with the cursor at
    // (cursorColumn, cursorRow), 0-based. The first call's bytes start at
    // ncurses' clear of the screen: what it sends before that sets terminal
    // modes (alternate screen, keypad) rather than paints.
    std::string Paint(const TerminalGrid& cells, int cursorColumn, int cursorRow);

private:
    std::string TakeOutput();

    int outputFd_ = -1;
    std::FILE* output_ = nullptr;
    std::FILE* input_ = nullptr;
    screen* screen_ = nullptr;
    bool painted_ = false;
};

}  // namespace duvo::bench
