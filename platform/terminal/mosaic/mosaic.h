#pragma once

// The graphics frame on a terminal that shows no pixels: a cell mosaic, with
// every text as real characters.
//
// Each 8x8-pixel block of the 640x200 frame becomes one of the 80x25 cells:
// a block or quadrant character (sextants too, with MosaicSymbols::Sextants)
// with a foreground and a background of the 16 PC colours: a blank for a
// block of one colour, the exact character for a block shaped like one
// (cell_shapes.h), and otherwise the nearest cell of the allowed characters
// in colours of the block's own pixels (mosaic_search.h). Where the terminal
// has no such characters every cell is a blank in one of its block's
// colours. Then, on top:
//   - cells the console drew a character into since `shownFirst` (the line
//     editor's echo) show that character (see console_characters.h);
//   - the frame's OutTextXY texts are written as characters where
//     mosaic_texts.h places them, in their colour modulo 16, on the colour
//     most of the pixels under them have apart from the text's own (black if
//     there is none).

#include "platform/pc_display.h"
#include "platform/terminal/cells/mosaic_symbols.h"
#include "platform/terminal/cells/terminal_cells.h"

namespace duvo {

// `shownFirst` is the frame as this graphics screen was first shown, or null
// when it is being shown for the first time. With `rows` below 25 the frame
// is resampled into the grid's first `rows` rows (each cell row then covers
// 200 / rows pixel rows) and its texts go to the rows in proportion; the
// rows below are left as they are.
void RenderGraphicsMosaic(const PcDisplay& display, const GraphicsFrame* shownFirst, MosaicSymbols symbols,
                          TerminalGrid& grid, int rows = kTextRows);

}  // namespace duvo
