#include "platform/terminal/cells/cell_renderer.h"

#include <algorithm>
#include <cstdint>

namespace duvo {
namespace {

// A blank shows only its background: its foreground need not be sent.
bool IsBlank(const TerminalCell& cell) { return cell.glyph == U' '; }

// Whether a terminal showing `shown` already shows `wanted`.
bool LooksSame(const TerminalCell& shown, const TerminalCell& wanted) {
    return shown.glyph == wanted.glyph && shown.background == wanted.background &&
           (IsBlank(wanted) || shown.foreground == wanted.foreground);
}

std::size_t DecimalLength(int value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

// ECH: erases `count` cells from the cursor on in the current background
// (with bce), cursor unmoved.
std::size_t EraseCharactersLength(int count) { return 3 + (count != 1 ? DecimalLength(count) : 0); }
void AppendEraseCharacters(std::string& out, int count) {
    out += "\x1b[";
    if (count != 1) out += std::to_string(count);
    out += 'X';
}

// REP: the character just written, `count` more times.
std::size_t RepeatLength(int count) { return EraseCharactersLength(count); }
void AppendRepeat(std::string& out, int count) {
    out += "\x1b[";
    if (count != 1) out += std::to_string(count);
    out += 'b';
}

void KeepShortest(std::string& best, std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

std::string CellRenderer::Render(const TerminalGrid& allCells, int cursorColumn, int cursorRow, int firstRow,
                                 int rowCount) {
    // The window's rows, moved up to the terminal's top rows.
    if (firstRow != windowFirstRow_ || rowCount != windowRowCount_) painted_.reset();
    windowFirstRow_ = firstRow;
    windowRowCount_ = rowCount;
    TerminalGrid cells;
    std::copy_n(allCells.begin() + firstRow * kTextColumns, rowCount * kTextColumns, cells.begin());
    std::string out;
    const bool everything = !painted_.has_value() && !profile_.backColourErase;
    if (!painted_) Clear(out);
    for (int row = 0; row < rowCount; ++row) PaintRow(out, cells, row, everything);
    painted_ = cells;
    MoveTo(out, cells, cursorColumn, cursorRow - firstRow);
    return out;
}

void CellRenderer::Clear(std::string& out) {
    column_ = row_ = -1;
    wrapPending_ = false;
    foreground_ = -1;
    if (profile_.backColourErase) {
        // Cleared in PC black, the screen already shows every black blank.
        AppendResetToBlack(out, profile_.colours);
        background_ = 0;
        painted_.emplace();
        painted_->fill(TerminalCell{U' ', 7, 0});
    } else {
        // Without bce the clear shows the terminal's default colours, which
        // no PC colour is: every cell is painted.
        out += kResetAttributes;
        background_ = -1;
    }
    out += kEraseDisplay;
}

bool CellRenderer::Changed(const TerminalGrid& cells, int column, int row, bool everything) const {
    return everything || !LooksSame(CellAt(*painted_, column, row), CellAt(cells, column, row));
}

void CellRenderer::PaintRow(std::string& out, const TerminalGrid& cells, int row, bool everything) {
    for (int column = 0; column < kTextColumns; ++column) {
        if (!Changed(cells, column, row, everything)) continue;
        const TerminalCell& cell = CellAt(cells, column, row);
        if (IsBlank(cell) && profile_.backColourErase) {
            if (const int end = EraseBlanks(out, cells, column, row); end > column) {
                column = end - 1;
                continue;
            }
        }
        if (profile_.eraseBottomRight && row == windowRowCount_ - 1 && column == kTextColumns - 1) {
            MoveTo(out, cells, column, row);
            if (cell.background != background_) {
                AppendPcColours(out, -1, cell.background, profile_.colours, background_);
                background_ = cell.background;
            }
            out += kEraseLine;
            continue;
        }
        const bool samePen = cell.background == background_ && (IsBlank(cell) || cell.foreground == foreground_);
        if (wrapPending_ && profile_.wrapsAtLastColumn && column == 0 && row == row_ + 1 && samePen) {
            // The glyph itself takes the cursor there.
            column_ = 0;
            row_ = row;
        }
        MoveTo(out, cells, column, row);
        Write(out, cell);
        if (profile_.repeat) column = RepeatWritten(out, cells, column, row, everything) - 1;
    }
}

int CellRenderer::EraseBlanks(std::string& out, const TerminalGrid& cells, int column, int row) {
    // A run of blanks in one background, up to its last changed cell.
    const TerminalCell& cell = CellAt(cells, column, row);
    int end = column;
    for (int c = column; c < kTextColumns; ++c) {
        const TerminalCell& next = CellAt(cells, c, row);
        if (!IsBlank(next) || next.background != cell.background) break;
        if (Changed(cells, c, row, false)) end = c + 1;
    }
    const int count = end - column;
    // Erasing leaves the cursor where it is: unless the row ends there, the
    // next change needs a move that writing gives free.
    const std::size_t erase = EraseCharactersLength(count) + (end < kTextColumns ? CursorForwardLength(count) : 0);
    // Writing them instead, or one and REP for the rest (which moves the
    // cursor past the run as well): RepeatWritten takes that way.
    std::size_t write = static_cast<std::size_t>(count);
    if (profile_.repeat && count > 1) write = std::min(write, 1 + RepeatLength(count - 1));
    if (erase >= write) return column;
    MoveTo(out, cells, column, row);
    if (cell.background != background_) {
        AppendPcColours(out, -1, cell.background, profile_.colours, background_);
        background_ = cell.background;
    }
    AppendEraseCharacters(out, count);
    return end;
}

int CellRenderer::RepeatWritten(std::string& out, const TerminalGrid& cells, int column, int row, bool everything) {
    // The same cell again and again, up to the last changed one.
    const TerminalCell& cell = CellAt(cells, column, row);
    int end = column + 1;
    for (int c = column + 1; c < kTextColumns && LooksSame(cell, CellAt(cells, c, row)); ++c)
        if (Changed(cells, c, row, everything)) end = c + 1;
    const int count = end - column - 1;
    if (count == 0 || RepeatLength(count) >= static_cast<std::size_t>(count) * profile_.charset.Length(cell.glyph))
        return column + 1;
    AppendRepeat(out, count);
    wrapPending_ = false;
    // Some terminals (libvterm) take a REP that stops short of the last
    // column as waiting to wrap there, so that column is not trusted either.
    column_ = end < kTextColumns - 1 ? end : -1;
    return end;
}

void CellRenderer::Invalidate() { painted_.reset(); }

std::string CellRenderer::Along(const TerminalGrid& cells, int row, int from, int to) const {
    std::string best;
    if (from == to) return best;
    if (to > from) {
        AppendCursorForward(best, to - from);
        // The cells in between show what they should: writing them again
        // moves the cursor too, if they need no change of pen.
        std::string rewrite;
        for (int c = from; c < to && rewrite.size() < best.size(); ++c) {
            const TerminalCell& between = CellAt(cells, c, row);
            if (between.background != background_ || (!IsBlank(between) && between.foreground != foreground_))
                return best;
            profile_.charset.Append(rewrite, between.glyph);
        }
        KeepShortest(best, std::move(rewrite));
        return best;
    }
    AppendCursorBackward(best, from - to);
    KeepShortest(best, std::string(static_cast<std::size_t>(from - to), '\b'));
    return best;
}

void CellRenderer::MoveTo(std::string& out, const TerminalGrid& cells, int column, int row) {
    if (row_ == row && column_ == column) return;
    std::string best;
    AppendCursorPosition(best, column, row);
    if (row_ >= 0) {
        // Up or down first, then along the row.
        std::string vertical;
        if (row < row_) AppendCursorUp(vertical, row_ - row);
        if (row > row_) AppendCursorDown(vertical, row - row_);
        if (column_ >= 0) KeepShortest(best, vertical + Along(cells, row, column_, column));
        if (column_ >= 0 && row > row_ && profile_.bareLineFeed)
            KeepShortest(best, std::string(static_cast<std::size_t>(row - row_), '\n') +
                                   Along(cells, row, column_, column));
        // A carriage return first, then LF, which is safe whether or not
        // the tty turns LF into CR LF.
        std::string fromStart = "\r";
        if (row < row_) fromStart += vertical;
        if (row > row_) fromStart += std::string(static_cast<std::size_t>(row - row_), '\n');
        KeepShortest(best, fromStart + Along(cells, row, 0, column));
    }
    out += best;
    column_ = column;
    row_ = row;
    wrapPending_ = false;
}

void CellRenderer::Write(std::string& out, const TerminalCell& cell) {
    const int foreground = IsBlank(cell) || cell.foreground == foreground_ ? -1 : cell.foreground;
    const int background = cell.background == background_ ? -1 : cell.background;
    AppendPcColours(out, foreground, background, profile_.colours, background_);
    if (!IsBlank(cell)) foreground_ = cell.foreground;
    background_ = cell.background;
    profile_.charset.Append(out, cell.glyph);
    // After the last column the terminal may be waiting to wrap: where the
    // cursor is now depends on the terminal.
    wrapPending_ = column_ == kTextColumns - 1;
    column_ = column_ + 1 < kTextColumns ? column_ + 1 : -1;
    if (column_ < 0 && profile_.mayWrapAtOnce) row_ = -1;
}

}  // namespace duvo
