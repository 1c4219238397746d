#pragma once

// What the terminal front end puts in each of the 80x25 character cells it
// owns: a glyph and two of the 16 PC colours.
//
// The display is turned into these cells first and only the cells are sent,
// so text mode, the graphics mosaic and a mode switch all go through the
// same diff: whatever differs from the last painted cells is painted again.

#include <array>
#include <cstdint>

#include "platform/pc_display.h"

namespace duvo {

struct TerminalCell {
    char32_t glyph = U' ';  // never a control character
    std::uint8_t foreground = 7;  // PC colour 0-15
    std::uint8_t background = 0;  // PC colour 0-15

    friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

using TerminalGrid = std::array<TerminalCell, kTextColumns * kTextRows>;

inline TerminalCell& CellAt(TerminalGrid& grid, int column, int row) {
    return grid[static_cast<std::size_t>(row * kTextColumns + column)];
}
inline const TerminalCell& CellAt(const TerminalGrid& grid, int column, int row) {
    return grid[static_cast<std::size_t>(row * kTextColumns + column)];
}

}  // namespace duvo
