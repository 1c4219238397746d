#include "platform/terminal/cell_renderer.h"

#include <algorithm>
#include <cstdint>

#include "platform/cp437.h"
#include "platform/terminal/ecma48.h"

namespace duvo {
namespace {

bool IsSafeGlyph(char32_t glyph) {
    return glyph >= 0x20 && !(glyph >= 0x7F && glyph <= 0x9F) && !(glyph >= 0xD800 && glyph <= 0xDFFF) &&
           glyph <= 0x10FFFF;
}

char32_t SafeGlyph(char32_t glyph) { return IsSafeGlyph(glyph) ? glyph : U'?'; }

std::size_t Utf8Length(char32_t glyph) { return glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : glyph < 0x10000 ? 3 : 4; }

// A blank shows only its background: its foreground need not be sent.
bool IsBlank(const TerminalCell& cell) { return cell.glyph == U' '; }

std::size_t DecimalLength(int value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

// ECH: erases `count` cells from the cursor on in the current background
// (every terminal with bce, which all common ones are), cursor unmoved.
std::size_t EraseCharactersLength(int count) { return 3 + (count != 1 ? DecimalLength(count) : 0); }
void AppendEraseCharacters(std::string& out, int count) {
    out += "\x1b[";
    if (count != 1) out += std::to_string(count);
    out += 'X';
}

}  // namespace

std::string CellRenderer::Render(const TerminalGrid& allCells, int cursorColumn, int cursorRow, int firstRow,
                                 int rowCount) {
    // The window's rows, moved up to the terminal's top rows.
    if (firstRow != windowFirstRow_ || rowCount != windowRowCount_) painted_.reset();
    windowFirstRow_ = firstRow;
    windowRowCount_ = rowCount;
    TerminalGrid window;
    std::copy_n(allCells.begin() + firstRow * kTextColumns, rowCount * kTextColumns, window.begin());
    const TerminalGrid& cells = window;
    cursorRow -= firstRow;
    std::string out;
    const bool everything = !painted_.has_value();
    if (everything) {
        // Clear with the terminal's default colours so nothing outside our
        // 80x25 cells keeps what the shell left there.
        out += kResetAttributes;
        out += kEraseDisplay;
        foreground_ = background_ = -1;
        column_ = row_ = -1;
    }
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const TerminalCell& cell = CellAt(cells, column, row);
            if (!everything && CellAt(*painted_, column, row) == cell) continue;
            if (IsBlank(cell)) {
                // A run of blanks in one background, up to its last changed
                // cell, may be erased rather than written.
                int end = column;
                for (int c = column; c < kTextColumns; ++c) {
                    const TerminalCell& next = CellAt(cells, c, row);
                    if (!IsBlank(next) || next.background != cell.background) break;
                    if (everything || !(CellAt(*painted_, c, row) == next)) end = c + 1;
                }
                const int count = end - column;
                // Erasing leaves the cursor where it is: unless the row ends
                // there, the next change needs a move that writing gives free.
                const std::size_t erase =
                    EraseCharactersLength(count) + (end < kTextColumns ? CursorForwardLength(count) : 0);
                if (erase < static_cast<std::size_t>(count)) {
                    MoveTo(out, cells, column, row);
                    AppendPcColours(out, -1, cell.background == background_ ? -1 : cell.background);
                    background_ = cell.background;
                    AppendEraseCharacters(out, count);
                    column = end - 1;
                    continue;
                }
            }
            MoveTo(out, cells, column, row);
            Write(out, cell);
        }
    }
    painted_ = cells;
    if (column_ != cursorColumn || row_ != cursorRow) {
        AppendCursorPosition(out, cursorColumn, cursorRow);
        column_ = cursorColumn;
        row_ = cursorRow;
    }
    return out;
}

void CellRenderer::Invalidate() { painted_.reset(); }

void CellRenderer::MoveTo(std::string& out, const TerminalGrid& cells, int column, int row) {
    if (row_ == row && column_ == column) return;
    if (row_ == row && column_ >= 0 && column_ < column) {
        // The cells in between are unchanged: writing them again moves the
        // cursor too, and is shorter than CUF when they are few and need no
        // colour change.
        const int gap = column - column_;
        std::size_t rewrite = 0;
        for (int c = column_; c < column && rewrite != SIZE_MAX; ++c) {
            const TerminalCell& between = CellAt(cells, c, row);
            rewrite = (IsBlank(between) || between.foreground == foreground_) && between.background == background_
                          ? rewrite + Utf8Length(SafeGlyph(between.glyph))
                          : SIZE_MAX;
        }
        if (rewrite < CursorForwardLength(gap)) {
            for (int c = column_; c < column; ++c) Write(out, CellAt(cells, c, row));
        } else {
            AppendCursorForward(out, gap);
            column_ = column;
        }
        return;
    }
    AppendCursorPosition(out, column, row);
    column_ = column;
    row_ = row;
}

void CellRenderer::Write(std::string& out, const TerminalCell& cell) {
    const int foreground = IsBlank(cell) || cell.foreground == foreground_ ? -1 : cell.foreground;
    const int background = cell.background == background_ ? -1 : cell.background;
    AppendPcColours(out, foreground, background);
    if (!IsBlank(cell)) foreground_ = cell.foreground;
    background_ = cell.background;
    AppendUtf8(out, SafeGlyph(cell.glyph));
    // After the last column the terminal may be waiting to wrap: where the
    // cursor is now depends on the terminal.
    column_ = column_ + 1 < kTextColumns ? column_ + 1 : -1;
}

}  // namespace duvo
