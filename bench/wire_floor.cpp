#include "bench/wire_floor.h"

#include "platform/cp437.h"
#include "platform/pc_palette.h"

namespace duvo::bench {
namespace {

// SGR colour numbers: 30-37 and 90-97 for the foreground, 40-47 and 100-107
// for the background.
int SgrColour(int pcColour, int base) {
    const int ansi = kPcToAnsi[static_cast<std::size_t>(pcColour)];
    return ansi < 8 ? base + ansi : base + 60 + ansi - 8;
}

// A CSI parameter; 1 is the default and goes without saying.
std::string Parameter(int value) { return value == 1 ? std::string() : std::to_string(value); }

std::string CursorPosition(int column, int row) {
    return "\x1b[" + Parameter(row + 1) + (column == 0 ? "" : ";" + Parameter(column + 1)) + "H";
}

bool IsBlank(char32_t glyph) { return glyph == U' '; }

}  // namespace

bool CellChanged(const TerminalCell& before, const TerminalCell& after) {
    return before.glyph != after.glyph || before.background != after.background ||
           (!IsBlank(after.glyph) && before.foreground != after.foreground);
}

std::string FloorPainter::Paint(const TerminalGrid& cells, int cursorColumn, int cursorRow) {
    std::string out;
    if (!painted_) {
        out += "\x1b[2J";
        column_ = row_ = foreground_ = background_ = -1;
    }
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const TerminalCell& cell = CellAt(cells, column, row);
            if (painted_ && !CellChanged(CellAt(*painted_, column, row), cell)) continue;
            MoveTo(out, column, row);
            SetPen(out, cell);
            AppendUtf8(out, cell.glyph);
            // After the last column a terminal may be waiting to wrap.
            column_ = column + 1 < kTextColumns ? column + 1 : -1;
        }
    }
    painted_ = cells;
    MoveTo(out, cursorColumn, cursorRow);
    return out;
}

void FloorPainter::MoveTo(std::string& out, int column, int row) {
    if (column_ == column && row_ == row) return;
    std::string move = CursorPosition(column, row);
    if (row_ == row && column_ >= 0 && column_ < column) {
        const std::string forward = "\x1b[" + Parameter(column - column_) + "C";
        if (forward.size() < move.size()) move = forward;
    }
    out += move;
    column_ = column;
    row_ = row;
}

void FloorPainter::SetPen(std::string& out, const TerminalCell& cell) {
    const bool foreground = !IsBlank(cell.glyph) && cell.foreground != foreground_;
    const bool background = cell.background != background_;
    if (!foreground && !background) return;
    out += "\x1b[";
    if (foreground) out += std::to_string(SgrColour(cell.foreground, 30));
    if (foreground && background) out += ';';
    if (background) out += std::to_string(SgrColour(cell.background, 40));
    out += 'm';
    if (foreground) foreground_ = cell.foreground;
    if (background) background_ = cell.background;
}

}  // namespace duvo::bench
