#pragma once

// The floor: the fewest bytes a terminal painter could send to turn one
// picture into the next, counted the same way for every row of the table.
//
// For each run of changed cells on a row it sends one cursor move (none when
// the cursor is already at the run's start), the SGR changes within the run
// (only the colours that differ from the pen, and no foreground for a blank)
// and the UTF-8 bytes of the run's characters; then one cursor move to the
// picture's cursor if it is not already there. A cell has changed when its
// glyph or background differs, or its foreground does under a visible glyph.
//
// The bytes are real: fed to a terminal after the previous picture, they
// show the new one, so the count can be checked against a terminal emulator.
// Like a real painter, the calculator remembers its pen and cursor between
// pictures. The first picture begins with an erase of the whole screen, whose
// cells then count as changed (they show the terminal's default colours,
// which no PC colour is).

#include <optional>
#include <string>

#include "platform/terminal/terminal_cells.h"

namespace duvo::bench {

class FloorPainter {
public:
    std::string Paint(const TerminalGrid& cells, int cursorColumn, int cursorRow);

private:
    void MoveTo(std::string& out, int column, int row);
    void SetPen(std::string& out, const TerminalCell& cell);

    std::optional<TerminalGrid> painted_;
    int column_ = -1;  // -1: not known (nothing sent yet, or a wrap is pending)
    int row_ = -1;
    int foreground_ = -1;
    int background_ = -1;
};

// Whether a terminal showing `before` must repaint the cell to show `after`.
bool CellChanged(const TerminalCell& before, const TerminalCell& after);

}  // namespace duvo::bench
