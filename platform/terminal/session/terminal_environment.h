#pragma once

// What the environment says about the terminal the viewer runs in: what it
// reads, what it can do, and how the graphics screens can show. Read once;
// plain data, so tests make their own.

#include <string>

#include "platform/terminal/cells/cell_renderer.h"
#include "platform/terminal/cells/mosaic_symbols.h"

namespace duvo {

struct TerminalEnvironment {
    bool tmuxSet = false;     // TMUX
    bool stySet = false;      // STY (GNU screen)
    std::string term;         // TERM
    std::string termProgram;  // TERM_PROGRAM
    // DUVOREAD_CHARSET (or --charset): auto (the locale's), utf-8, cp437 or
    // ascii, in any case.
    std::string charset{};
    std::string colorTerm{};  // COLORTERM
    // --terminal-palette, or DUVOREAD_PALETTE=terminal: the 16 ANSI colours
    // even where 24-bit colour would give the PC's exact ones.
    bool terminalPalette = false;
    // The locale's codeset (nl_langinfo(CODESET)); empty is ASCII.
    std::string localeCodeset = "UTF-8";
    // From terminfo for TERM (terminal_capabilities.h): cup, bce and rep.
    bool addressesCursor = true;
    bool backColourErase = true;
    bool repeat = false;

    static TerminalEnvironment FromProcess();
};

// tmux and screen answer the terminal queries themselves and redraw from
// their own copy of the screen, which holds no images: behind them only the
// cell mosaic can show the graphics screens.
bool InsideMultiplexer(const TerminalEnvironment& environment);

// Terminals known to draw the sextant characters (U+1FB00 block) themselves,
// whatever the font.
bool DrawsSextants(const TerminalEnvironment& environment);

// The Linux console (TERM=linux): few block glyphs in its fonts, and its own
// colour rules.
bool IsLinuxConsole(const TerminalEnvironment& environment);

// How cells go out to this terminal: its charset, its colours, and what
// terminfo says it can do.
RenderProfile RenderProfileFor(const TerminalEnvironment& environment);

// The characters a mosaic can be drawn with in that profile: sextants or
// quadrants in UTF-8, half blocks in CP437, and where the glyphs are not
// there (an 8-bit locale, the Linux console's fonts) blanks of one colour.
MosaicSymbols MosaicSymbolsFor(const TerminalEnvironment& environment, const RenderProfile& profile);

}  // namespace duvo
