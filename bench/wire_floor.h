#pragma once

// The floor: the fewest bytes a terminal painter could send to turn one
// picture into the next, counted the same way for every row of the table.
//
// The first picture starts with a clear (SGR 0 with a background, then ED,
// as a terminal with bce erases), so the blanks in that background need
// nothing; each background the picture has is tried, and the shortest
// whole counts. Then, for each changed cell in reading order, it takes the
// least of every way a terminal offers:
//   - to get there: CUP; CUU/CUD then CUF/CUB; LF per row down (the tty's
//     output processing off, so LF keeps the column) then CUF/CUB; CR, then
//     LF per row down (or CUU), then CUF; BS per column back; or the cells
//     between written again where they need no change of pen; after a
//     glyph in the last column, nothing, where the next cell is the next
//     row's first in the same pen (the terminal is 80 columns wide);
//   - to show it: the SGR changes (only the colours that differ from the
//     pen, and no foreground for a blank) and the glyph's UTF-8; a run of
//     blanks in one background erased with ECH, or one blank and REP; a
//     run of the same cell repeated with REP;
// then the least move to the picture's cursor; or, if shorter, a clear (in
// any of the picture's backgrounds) and the whole picture painted that way. A cell has changed when its
// glyph or background differs, or its foreground does under a visible glyph.
//
// The bytes are real: fed to a terminal after the previous picture, they
// show the new one, so the count can be checked against a terminal emulator.
// Like a real painter, the calculator remembers its pen and cursor between
// pictures.

#include <optional>
#include <string>

#include "platform/terminal/cells/ecma48.h"
#include "platform/terminal/cells/terminal_cells.h"

namespace duvo::bench {

// The codes the floor may use beyond CUP, the moves, CR, BS, SGR and ED, and
// how glyphs go: all of them by default; a BBS terminal (ANSI-BBS) has no
// ECH and no REP, and reads CP437 over a line where LF may come with CR.
struct FloorCodes {
    bool eraseCharacters = true;  // ECH
    bool repeat = true;           // REP
    bool bareLineFeed = true;     // LF straight down in the same column
    bool utf8 = true;             // else one byte a glyph (CP437)
};

class FloorPainter {
public:
    explicit FloorPainter(ColourMode colours = ColourMode::Ansi16, FloorCodes codes = {})
        : colours_(colours), codes_(codes) {}

    std::string Paint(const TerminalGrid& cells, int cursorColumn, int cursorRow);

private:
    // From what the terminal shows, or after a clear in the PC background
    // `clearIn` (>= 0).
    std::string PaintFrom(const TerminalGrid& cells, int cursorColumn, int cursorRow, int clearIn);
    std::string Move(const TerminalGrid& cells, int column, int row) const;
    std::string Along(const TerminalGrid& cells, int row, int from, int to) const;
    void SetPen(std::string& out, const TerminalCell& cell);

    std::size_t GlyphLength(char32_t glyph) const;
    void AppendGlyph(std::string& out, char32_t glyph) const;

    ColourMode colours_;
    FloorCodes codes_;
    std::optional<TerminalGrid> painted_;
    int column_ = -1;  // -1: not known (nothing sent yet, or a wrap is pending)
    int row_ = -1;
    int foreground_ = -1;
    int background_ = -1;
};

// Whether a terminal showing `before` must repaint the cell to show `after`.
bool CellChanged(const TerminalCell& before, const TerminalCell& after);

}  // namespace duvo::bench
