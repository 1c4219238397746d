/*
 * Walks the grid row by row and returns a description of the first cell that differs, with what
 * the screen shows there. The cursor is compared only once every cell agrees, so a cell difference
 * hides a cursor difference.
 */
#include "bench/screen_check.h"

namespace duvo::bench {

std::string PictureDifference(const test::VtermScreen& screen, const TerminalGrid& cells, int cursorColumn,
                              int cursorRow) {
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const TerminalCell& cell = CellAt(cells, column, row);
            // A space shows no foreground, so a painter may leave any colour there. Its background
            // still counts, as it fills the cell.
            const bool same = screen.Character(column, row) == cell.glyph &&
                              screen.Background(column, row) == cell.background &&
                              (cell.glyph == U' ' || screen.Foreground(column, row) == cell.foreground);
            if (!same)
                return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") shows U+" +
                       std::to_string(static_cast<unsigned>(screen.Character(column, row))) + " in " +
                       std::to_string(screen.Foreground(column, row)) + " on " +
                       std::to_string(screen.Background(column, row));
        }
    }
    if (screen.CursorColumn() != cursorColumn || screen.CursorRow() != cursorRow)
        return "the cursor is at (" + std::to_string(screen.CursorColumn()) + ", " +
               std::to_string(screen.CursorRow()) + ")";
    return {};
}

}  // namespace duvo::bench
