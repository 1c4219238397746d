#pragma once

// chafa's nearest-symbol search for the mosaic cells that are not exact
// shapes: strokes, diagonals, fill patterns. Each cell gets the block or
// quadrant character (and sextant, with MosaicSymbols::Sextants) and the two
// of the 16 PC colours that come closest to its pixels.

#include <vector>

#include "platform/terminal/cell_shapes.h"
#include "platform/terminal/mosaic.h"

namespace duvo {

std::vector<TerminalCell> NearestCells(const std::vector<CellPixels>& cells, MosaicSymbols symbols);

}  // namespace duvo
