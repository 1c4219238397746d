#include "platform/terminal/cell_renderer.h"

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

}  // namespace

std::string CellRenderer::Render(const TerminalGrid& cells, int cursorColumn, int cursorRow) {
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
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const TerminalCell& cell = CellAt(cells, column, row);
            if (!everything && CellAt(*painted_, column, row) == cell) continue;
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
            rewrite = between.foreground == foreground_ && between.background == background_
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
    const int foreground = cell.foreground == foreground_ ? -1 : cell.foreground;
    const int background = cell.background == background_ ? -1 : cell.background;
    AppendPcColours(out, foreground, background);
    foreground_ = cell.foreground;
    background_ = cell.background;
    AppendUtf8(out, SafeGlyph(cell.glyph));
    // After the last column the terminal may be waiting to wrap: where the
    // cursor is now depends on the terminal.
    column_ = column_ + 1 < kTextColumns ? column_ + 1 : -1;
}

}  // namespace duvo
