#pragma once

// What the environment says about the terminal the viewer runs in, as far as
// the graphics screens care. Read once; plain data, so tests make their own.

#include <string>

namespace duvo {

struct TerminalEnvironment {
    bool tmuxSet = false;     // TMUX
    bool stySet = false;      // STY (GNU screen)
    std::string term;         // TERM
    std::string termProgram;  // TERM_PROGRAM
    std::string charset{};
    bool terminalPalette = false;

    static TerminalEnvironment FromProcess();
};

// tmux and screen answer the terminal queries themselves and redraw from
// their own copy of the screen, which holds no images: behind them only the
// cell mosaic can show the graphics screens.
bool InsideMultiplexer(const TerminalEnvironment& environment);

// Terminals known to draw the sextant characters (U+1FB00 block) themselves,
// whatever the font.
bool DrawsSextants(const TerminalEnvironment& environment);

}  // namespace duvo
