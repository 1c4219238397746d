#pragma once

// The screens on a terminal with fewer than 25 rows (tmux or screen with a
// status line in an 80x24 window has 23), and the notice for one too small.
//
// A text screen leaves out its blank rows (nothing but spaces on black),
// lowest first, until it fits: the record screen, 20 rows with text, fits
// down to 80x20. Where that is not enough, a terminal of 24 rows or more
// leaves out the top rows too, as a scrolled screen would; a smaller one
// gets the notice. The cursor shows only where its own row does.
//
// A graphics screen is fitted by the mosaic (mosaic/row_squeeze.h): its rows
// with texts whole, the picture between them squeezed; the cursor is never
// shown on one, as on the PC.

#include <optional>
#include <string>
#include <vector>

#include "platform/pc_display.h"
#include "platform/terminal/cells/terminal_cells.h"

namespace duvo {

// The fewest rows of a terminal that show the display (80 columns are
// always needed). `shownFirst` as for the mosaic (mosaic/mosaic.h).
int RowsNeeded(const PcDisplay& display, const GraphicsFrame* shownFirst);

// A text screen fitted into `rows` rows: its rows shown, packed from the
// top, and the cursor's row among them, if it is shown.
struct FittedText {
    TerminalGrid cells;
    std::optional<int> cursorRow;
};
std::optional<FittedText> FitTextScreen(const TerminalGrid& cells, int cursorRow, int rows);

// The notice for a terminal of `columns` x `rows` when `rowsNeeded` are
// needed (it asks for 80x20, where every screen shows, or more), as the lines to write from the top: wrapped at spaces to the
// width, a word cut only where it is longer than a line, and no more lines
// than the terminal has.
std::vector<std::string> NoticeLines(int columns, int rows, int rowsNeeded);

}  // namespace duvo
