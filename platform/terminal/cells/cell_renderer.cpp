#include "platform/terminal/cells/cell_renderer.h"

#include <algorithm>
#include <array>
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
    if (firstRow != windowFirstRow_ || rowCount != windowRowCount_) shown_.cells.reset();
    windowFirstRow_ = firstRow;
    windowRowCount_ = rowCount;
    TerminalGrid cells;
    std::copy_n(allCells.begin() + firstRow * kTextColumns, rowCount * kTextColumns, cells.begin());
    const int windowCursorRow = cursorRow - firstRow;
    if (!profile_.backColourErase) {
        // Without bce a clear shows the terminal's default colours, which no
        // PC colour is: after one every cell is painted.
        std::string out;
        const bool everything = !shown_.cells.has_value();
        if (everything) {
            shown_ = Shown{};
            out += kResetAttributes;
            out += kEraseDisplay;
        }
        PaintAll(out, cells, cursorColumn, windowCursorRow, everything);
        return out;
    }
    // A clear erases in the current background: in one of the picture's
    // common ones, its blanks there cost nothing, and its glyphs there need
    // no change of background. Which costs least depends on how the cells
    // lie (long runs of black are cheap anyway), so the two most common are
    // tried.
    std::array<int, 16> backgrounds{}, blanks{};
    int changed = 0;
    for (int at = 0; at < rowCount * kTextColumns; ++at) {
        const TerminalCell& cell = cells[static_cast<std::size_t>(at)];
        ++backgrounds[cell.background & 15];
        if (IsBlank(cell)) ++blanks[cell.background & 15];
        if (shown_.cells && !LooksSame((*shown_.cells)[static_cast<std::size_t>(at)], cell)) ++changed;
    }
    std::array<int, 16> byCount;
    for (int colour = 0; colour < 16; ++colour) byCount[static_cast<std::size_t>(colour)] = colour;
    std::stable_sort(byCount.begin(), byCount.end(), [&](int a, int b) {
        return backgrounds[static_cast<std::size_t>(a)] > backgrounds[static_cast<std::size_t>(b)];
    });
    const int cellCount = rowCount * kTextColumns;
    const Shown before = shown_;
    std::string best;
    Shown bestShown;
    // Where the screen is known, the changes alone, unless they are at least
    // as many as the cells a clear leaves to paint.
    if (before.cells) {
        PaintAll(best, cells, cursorColumn, windowCursorRow, false);
        const int leastLeft =
            cellCount - (profile_.coversTerminal ? *std::max_element(blanks.begin(), blanks.end()) : blanks[0]);
        if (changed == 0 || changed < leastLeft) return best;
        bestShown = shown_;
    }
    // On a bigger terminal the clear shows in the margin as well: black only.
    if (!profile_.coversTerminal) byCount[0] = 0;
    const int candidates = profile_.coversTerminal ? 2 : 1;
    for (int candidate = 0; candidate < candidates; ++candidate) {
        const int background = byCount[static_cast<std::size_t>(candidate)];
        if (candidate > 0 && backgrounds[static_cast<std::size_t>(background)] == 0) break;
        shown_ = before;
        std::string out;
        ClearIn(out, background);
        PaintAll(out, cells, cursorColumn, windowCursorRow, false);
        if (best.empty() || out.size() < best.size()) {
            best = std::move(out);
            bestShown = shown_;
        }
    }
    shown_ = std::move(bestShown);
    return best;
}

void CellRenderer::PaintAll(std::string& out, const TerminalGrid& cells, int cursorColumn, int cursorRow,
                            bool everything) {
    for (int row = 0; row < windowRowCount_; ++row) PaintRow(out, cells, row, everything);
    shown_.cells = cells;
    MoveTo(out, cells, cursorColumn, cursorRow);
}

void CellRenderer::ClearIn(std::string& out, int background) {
    shown_ = Shown{};
    AppendResetToBackground(out, profile_.colours, background);
    out += kEraseDisplay;
    shown_.background = background;
    shown_.cells.emplace();
    shown_.cells->fill(TerminalCell{U' ', 7, static_cast<std::uint8_t>(background)});
}

bool CellRenderer::Changed(const TerminalGrid& cells, int column, int row, bool everything) const {
    return everything || !LooksSame(CellAt(*shown_.cells, column, row), CellAt(cells, column, row));
}

void CellRenderer::PaintRow(std::string& out, const TerminalGrid& cells, int row, bool everything) {
    for (int column = 0; column < kTextColumns; ++column) {
        if (!Changed(cells, column, row, everything)) continue;
        const TerminalCell& cell = CellAt(cells, column, row);
        if (IsBlank(cell) && profile_.backColourErase && profile_.eraseCharacters) {
            if (const int end = EraseBlanks(out, cells, column, row); end > column) {
                column = end - 1;
                continue;
            }
        }
        if (profile_.eraseBottomRight && row == windowRowCount_ - 1 && column == kTextColumns - 1) {
            MoveTo(out, cells, column, row);
            if (cell.background != shown_.background) {
                AppendPcColours(out, -1, cell.background, profile_.colours, shown_.background);
                shown_.background = cell.background;
            }
            out += kEraseLine;
            continue;
        }
        const bool samePen = cell.background == shown_.background && (IsBlank(cell) || cell.foreground == shown_.foreground);
        if (shown_.wrapPending && profile_.wrapsAtLastColumn && column == 0 && row == shown_.row + 1 && samePen) {
            // The glyph itself takes the cursor there.
            shown_.column = 0;
            shown_.row = row;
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
    if (cell.background != shown_.background) {
        AppendPcColours(out, -1, cell.background, profile_.colours, shown_.background);
        shown_.background = cell.background;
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
    shown_.wrapPending = false;
    // Some terminals (libvterm) take a REP that stops short of the last
    // column as waiting to wrap there, so that column is not trusted either.
    shown_.column = end < kTextColumns - 1 ? end : -1;
    return end;
}

void CellRenderer::Invalidate() { shown_.cells.reset(); }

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
            if (between.background != shown_.background || (!IsBlank(between) && between.foreground != shown_.foreground))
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
    if (shown_.row == row && shown_.column == column) return;
    std::string best;
    AppendCursorPosition(best, column, row);
    if (shown_.row >= 0) {
        // Up or down first, then along the row.
        std::string vertical;
        if (row < shown_.row) AppendCursorUp(vertical, shown_.row - row);
        if (row > shown_.row) AppendCursorDown(vertical, row - shown_.row);
        if (shown_.column >= 0) KeepShortest(best, vertical + Along(cells, row, shown_.column, column));
        if (shown_.column >= 0 && row > shown_.row && profile_.bareLineFeed)
            KeepShortest(best, std::string(static_cast<std::size_t>(row - shown_.row), '\n') +
                                   Along(cells, row, shown_.column, column));
        // A carriage return first, then LF, which is safe whether or not
        // the tty turns LF into CR LF.
        std::string fromStart = "\r";
        if (row < shown_.row) fromStart += vertical;
        if (row > shown_.row) fromStart += std::string(static_cast<std::size_t>(row - shown_.row), '\n');
        KeepShortest(best, fromStart + Along(cells, row, 0, column));
    }
    out += best;
    shown_.column = column;
    shown_.row = row;
    shown_.wrapPending = false;
}

void CellRenderer::Write(std::string& out, const TerminalCell& cell) {
    const int foreground = IsBlank(cell) || cell.foreground == shown_.foreground ? -1 : cell.foreground;
    const int background = cell.background == shown_.background ? -1 : cell.background;
    AppendPcColours(out, foreground, background, profile_.colours, shown_.background);
    if (!IsBlank(cell)) shown_.foreground = cell.foreground;
    shown_.background = cell.background;
    profile_.charset.Append(out, cell.glyph);
    // After the last column the terminal may be waiting to wrap: where the
    // cursor is now depends on the terminal.
    shown_.wrapPending = shown_.column == kTextColumns - 1;
    shown_.column = shown_.column + 1 < kTextColumns ? shown_.column + 1 : -1;
    if (shown_.column < 0 && profile_.mayWrapAtOnce) shown_.row = -1;
}

}  // namespace duvo
