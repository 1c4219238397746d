#pragma once

// The 8x8-pixel cells of the graphics mosaic that need no search: a cell
// whose pixels are two colours laid out exactly as a block or quadrant
// character (a half, an eighth row or column, a quadrant) is that character,
// with no error at all, so it is what a nearest-symbol search would find.
// The frame's straight one-pixel lines on cell edges and the fills between
// them are mostly such cells.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/pixel_words.h"
#include "platform/terminal/cells/mosaic_symbols.h"
#include "platform/terminal/cells/terminal_cells.h"

namespace duvo {

// A cell's pixels row by row, each a PC colour 0-15.
using CellPixels = std::array<std::uint8_t, kGraphicsCell_px * kGraphicsCell_px>;

CellPixels PixelsOfCell(const GraphicsFrame& frame, int column, int row);

// The mosaic reads the frame a row of a cell, eight pixels, at a time.
static_assert(kGraphicsCell_px == sizeof(std::uint64_t));

// How many pixels a shape (bit y * 8 + x) covers. The mosaic counts for
// every cell and character; std::popcount is a library call where the
// build does not assume the processor's own instruction.
constexpr int PixelCount(std::uint64_t shape) {
    shape -= (shape >> 1) & 0x5555555555555555;
    shape = (shape & 0x3333333333333333) + ((shape >> 2) & 0x3333333333333333);
    shape = (shape + (shape >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<int>((shape * 0x0101010101010101) >> 56);
}

// The colour of a cell that has only one, which most cells of a frame are.
std::optional<std::uint8_t> SolidColour(const GraphicsFrame& frame, int column, int row);

// A cell of exactly two colours: its top-left pixel's, the other one, and
// the pixels in the other (bit y * 8 + x).
struct TwoColours {
    std::uint8_t first;
    std::uint8_t other;
    std::uint64_t otherShape;
};
std::optional<TwoColours> SplitTwoColours(const CellPixels& pixels);

// The character for a two-colour cell of exactly one of the shapes, with
// the colours as chafa's search gives them (the colour that covers fewer
// pixels in front); nothing for any other cell.
std::optional<TerminalCell> ExactShape(const CellPixels& pixels);

// The pixels a character's foreground covers (bit y * 8 + x), for the blank,
// the full block and the shaped characters.
std::optional<std::uint64_t> ShapeOfCharacter(char32_t character);

// A character and the pixels its foreground covers (bit y * 8 + x).
struct ShapedCharacter {
    char32_t character;
    std::uint64_t shape;
};

// The characters a mosaic of `symbols` may use, the blank first: the
// search's candidates, in its order of preference on a tie.
std::span<const ShapedCharacter> MosaicCharacters(MosaicSymbols symbols);

}  // namespace duvo
