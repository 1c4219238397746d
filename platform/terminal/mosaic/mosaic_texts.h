#pragma once

// Where the graphics frame's texts go when the frame is shown as a cell
// mosaic, so that every one reads as characters.
//
// A text goes to the cell that holds the point OutTextXY drew it from (its
// top-left corner): column x / 8, row y / 8. It is cut at the right edge; a
// text whose point is off the frame is not shown.
//
// Texts must stay readable, so one never touches another on its row: at
// least one blank cell stays between them, and none covers a cell that is
// already taken (by the console's own characters). First every text that
// fits where it belongs is placed there, in drawing order. Then each of the
// others goes, in drawing order, to the row nearest its point (measured from
// the row's top; the row further down on a tie) where it fits. A text that fits
// nowhere stays where it belongs, over whatever is there.

#include <bitset>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/pc_display.h"

namespace duvo {

using CellSet = std::bitset<kTextColumns * kTextRows>;

struct PlacedText {
    int column = 0;
    int row = 0;
    std::string_view text;    // code page 437, already cut at the right edge
    std::uint8_t colour = 0;  // PC colour 0-15

    friend bool operator==(const PlacedText&, const PlacedText&) = default;
};

// The texts that are shown, in drawing order. The result refers to the
// texts' characters.
std::vector<PlacedText> PlaceTexts(std::span<const DrawnText> texts, const CellSet& taken);

}  // namespace duvo
