#include "bench/wire_floor.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"

namespace duvo::bench {
namespace {

bool IsBlank(char32_t glyph) { return glyph == U' '; }

// A count of 1 is left out as the terminal's default, so one column right takes 3 bytes and eight
// take 4. Terminals read 0 as 1 too, so callers must not send a count of 0.
std::string Sequence(int count, char final) {
    return "\x1b[" + (count == 1 ? std::string() : std::to_string(count)) + final;
}

// On equal length the earlier candidate stays.
void Shortest(std::string& best, const std::string& candidate) {
    if (candidate.size() < best.size()) best = candidate;
}

}  // namespace

std::size_t FloorPainter::GlyphLength(char32_t glyph) const {
    std::string bytes;
    AppendGlyph(bytes, glyph);
    return bytes.size();
}

void FloorPainter::AppendGlyph(std::string& out, char32_t glyph) const {
    if (codes_.utf8) {
        AppendUtf8(out, glyph);
    } else {
        out += static_cast<char>(Cp437FromUnicode(glyph).value_or('?'));
    }
}

bool CellChanged(const TerminalCell& before, const TerminalCell& after) {
    return before.glyph != after.glyph || before.background != after.background ||
           (!IsBlank(after.glyph) && before.foreground != after.foreground);
}

std::string FloorPainter::Paint(const TerminalGrid& cells, int cursorColumn, int cursorRow) {
    // The changes alone, where the screen is known; or a clear, in whichever
    // background of the picture leaves the least to paint.
    std::optional<FloorPainter> best;
    std::string bestBytes;
    if (painted_) {
        best = *this;
        bestBytes = best->PaintFrom(cells, cursorColumn, cursorRow, -1);
    }
    std::array<bool, 16> present{};
    for (const TerminalCell& cell : cells) present[cell.background & 15] = true;
    for (int background = 0; background < 16; ++background) {
        if (!present[static_cast<std::size_t>(background)]) continue;
        FloorPainter cleared = *this;
        std::string bytes = cleared.PaintFrom(cells, cursorColumn, cursorRow, background);
        if (!best || bytes.size() < bestBytes.size()) {
            best = std::move(cleared);
            bestBytes = std::move(bytes);
        }
    }
    *this = std::move(*best);
    return bestBytes;
}

std::string FloorPainter::PaintFrom(const TerminalGrid& cells, int cursorColumn, int cursorRow, int clearIn) {
    std::string out;
    if (clearIn >= 0) {
        AppendResetToBackground(out, colours_, clearIn);
        out += "\x1b[2J";
        painted_.emplace();
        painted_->fill(TerminalCell{U' ', 7, static_cast<std::uint8_t>(clearIn)});
        column_ = row_ = foreground_ = -1;
        background_ = clearIn;
    }
    // The last bytes were a glyph in the last column: on a terminal of 80
    // columns the next glyph, with no move or SGR between, starts the next
    // row.
    bool wrapPending = false;
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const auto changed = [&](int c) { return CellChanged(CellAt(*painted_, c, row), CellAt(cells, c, row)); };
            if (!changed(column)) continue;
            const TerminalCell& cell = CellAt(cells, column, row);
            const bool samePen =
                cell.background == background_ && (IsBlank(cell.glyph) || cell.foreground == foreground_);
            // Only a glyph written takes the wrap: an ECH would erase the
            // last column instead.
            const bool wrapped = wrapPending && column == 0 && row == row_ + 1 && samePen;
            if (!wrapped) out += Move(cells, column, row);
            wrapPending = false;
            column_ = column;
            row_ = row;
            // The run of this same cell (a blank: of this background), up to
            // its last changed cell.
            int end = column + 1;
            for (int c = column + 1; c < kTextColumns; ++c) {
                const TerminalCell& next = CellAt(cells, c, row);
                if (IsBlank(cell.glyph) ? !(IsBlank(next.glyph) && next.background == cell.background) : !(next == cell))
                    break;
                if (changed(c)) end = c + 1;
            }
            const int count = end - column;
            if (IsBlank(cell.glyph) && !wrapped && codes_.eraseCharacters) {
                // ECH leaves the cursor, so unless the row ends there the next
                // move must cover the run.
                const std::size_t erase = Sequence(count, 'X').size() + (end < kTextColumns ? Sequence(count, 'C').size() : 0);
                // Against writing the blanks, or one blank and REP, which
                // moves the cursor past them too.
                std::size_t write = static_cast<std::size_t>(count);
                if (count > 1 && codes_.repeat) write = std::min(write, 1 + Sequence(count - 1, 'b').size());
                if (erase < write) {
                    if (cell.background != background_) {
                        AppendPcColours(out, -1, cell.background, colours_, background_);
                        background_ = cell.background;
                    }
                    out += Sequence(count, 'X');
                    column = end - 1;
                    continue;
                }
            }
            SetPen(out, cell);
            AppendGlyph(out, cell.glyph);
            int written = 1;
            const std::string repeat = Sequence(count - 1, 'b');
            if (codes_.repeat && count > 1 &&
                repeat.size() < static_cast<std::size_t>(count - 1) * GlyphLength(cell.glyph)) {
                out += repeat;
                written = count;
            }
            wrapPending = written == 1 && column == kTextColumns - 1;
            column += written - 1;
            // After the last column a terminal may be waiting to wrap, and
            // some (libvterm) take a REP up to the column before as that too.
            column_ = column + 1 < kTextColumns - (written > 1 ? 1 : 0) ? column + 1 : -1;
        }
    }
    painted_ = cells;
    out += Move(cells, cursorColumn, cursorRow);
    column_ = cursorColumn;
    row_ = cursorRow;
    return out;
}

std::string FloorPainter::Along(const TerminalGrid& cells, int row, int from, int to) const {
    if (from == to) return {};
    if (to < from) {
        std::string best = Sequence(from - to, 'D');
        Shortest(best, std::string(static_cast<std::size_t>(from - to), '\b'));
        return best;
    }
    std::string best = Sequence(to - from, 'C');
    std::string rewrite;
    for (int c = from; c < to; ++c) {
        const TerminalCell& between = CellAt(cells, c, row);
        if (between.background != background_ || (!IsBlank(between.glyph) && between.foreground != foreground_))
            return best;
        AppendGlyph(rewrite, between.glyph);
    }
    Shortest(best, rewrite);
    return best;
}

std::string FloorPainter::Move(const TerminalGrid& cells, int column, int row) const {
    if (column_ == column && row_ == row) return {};
    std::string best;
    AppendCursorPosition(best, column, row);
    if (row_ < 0) return best;
    const std::string vertical = row < row_ ? Sequence(row_ - row, 'A') : row > row_ ? Sequence(row - row_, 'B') : "";
    // With the tty's output processing off (as the viewer sets it) LF goes
    // straight down in the same column.
    const std::string down = row > row_ ? std::string(static_cast<std::size_t>(row - row_), '\n') : vertical;
    if (column_ >= 0) {
        Shortest(best, vertical + Along(cells, row, column_, column));
        if (codes_.bareLineFeed) Shortest(best, down + Along(cells, row, column_, column));
    }
    Shortest(best, "\r" + down + Along(cells, row, 0, column));
    return best;
}

// A blank leaves the foreground alone, and foreground_ then keeps the colour that the terminal
// still has for the next visible glyph.
void FloorPainter::SetPen(std::string& out, const TerminalCell& cell) {
    const int foreground = !IsBlank(cell.glyph) && cell.foreground != foreground_ ? cell.foreground : -1;
    const int background = cell.background != background_ ? cell.background : -1;
    AppendPcColours(out, foreground, background, colours_, background_);
    if (foreground >= 0) foreground_ = foreground;
    if (background >= 0) background_ = background;
}

}  // namespace duvo::bench
