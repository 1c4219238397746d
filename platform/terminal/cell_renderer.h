#pragma once

// Turns terminal cells into the bytes that show them, sending only what
// changed since the last call.
//
// Usage: call Render with each new picture and write the bytes it returns to
// the terminal unchanged; call Invalidate when the terminal's screen can no
// longer be trusted (it was resized, or something else was written), and the
// next Render clears the screen and paints every cell.
//
// The picture goes to the terminal's top-left 80x25 cells. Colours are always
// sent explicitly, black backgrounds included, so the terminal's own default
// colours never show inside those cells. Between calls the renderer assumes
// that the terminal shows exactly what it painted and that its cursor and
// colours are where it left them: an unchanged picture with an unchanged
// cursor gives no bytes at all.
//
// The bytes are CUP, CUF, SGR, ED and UTF-8 glyphs only. A glyph that is a
// control character is sent as "?", so no cell can act as a control.
// After a glyph in the last column the cursor position is not trusted (the
// terminal may be waiting to wrap), so a CUP always follows.

#include <optional>
#include <string>

#include "platform/terminal/terminal_cells.h"

namespace duvo {

class CellRenderer {
public:
    // The bytes that turn the last picture into `cells`, ending with the
    // cursor at (cursorColumn, cursorRow), 0-based.
    //
    // A terminal with fewer rows sees a window of them: the `rowCount` rows
    // from `firstRow` on go to the terminal's top rows. The cursor row counts
    // in the cells and must lie inside the window. A window other than last
    // time's paints everything.
    std::string Render(const TerminalGrid& cells, int cursorColumn, int cursorRow, int firstRow = 0,
                       int rowCount = kTextRows);

    void Invalidate();

private:
    void MoveTo(std::string& out, const TerminalGrid& cells, int column, int row);
    void Write(std::string& out, const TerminalCell& cell);

    // As the terminal shows them: the window's rows from the top.
    std::optional<TerminalGrid> painted_;
    int windowFirstRow_ = 0;
    int windowRowCount_ = kTextRows;
    // The terminal's cursor and pen as the renderer left them; -1 when not
    // known.
    int column_ = -1;
    int row_ = -1;
    int foreground_ = -1;
    int background_ = -1;
};

}  // namespace duvo
