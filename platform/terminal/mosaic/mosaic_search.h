#pragma once

// The nearest mosaic cell for an 8x8 block that is not one colour or an
// exact shape: strokes, diagonals, fill patterns, several colours.
//
// The search is exact: every character the symbols allow, with every
// foreground and background taken from the colours of the block's own
// pixels, scored by the squared RGB distance of each pixel to the colour the
// cell shows there; the least wins. So a cell never shows a colour that is
// not in its block. On a tie a character with at most half the pixels in
// front wins over one with more, then the earlier character; and of two
// colours that cost the same (a fill pattern half one, half the other) the
// brighter, which is what such a pattern reads as to the eye.

#include <vector>

#include "platform/terminal/mosaic/cell_shapes.h"
#include "platform/terminal/cells/mosaic_symbols.h"

namespace duvo {

// PC colour `a` (0-15) is brighter than `b`: it has the greater luminance.
bool Brighter(std::uint8_t a, std::uint8_t b);

TerminalCell NearestCell(const CellPixels& pixels, MosaicSymbols symbols);
std::vector<TerminalCell> NearestCells(const std::vector<CellPixels>& cells, MosaicSymbols symbols);

}  // namespace duvo
