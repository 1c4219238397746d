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
// is fitted into the grid's first `rows` rows (row_squeeze.h: the rows with
// texts or the console's characters whole, the picture between them
// squeezed); the rows below are left as they are. False, and the grid
// untouched, when the screen does not fit into so few rows.
//
// With `lastCellBlank` the bottom-right cell of those rows is a blank in the
// colour most of its pixels have (ties to the colour that goes on into the
// cells left of and above it), or a text's or the console's character over
// it: for a terminal that only erases that cell (a glyph there would scroll
// it), so that the erase blends in.
bool RenderGraphicsMosaic(const PcDisplay& display, const GraphicsFrame* shownFirst, MosaicSymbols symbols,
                          TerminalGrid& grid, int rows = kTextRows, bool lastCellBlank = false);

// The fewest rows RenderGraphicsMosaic fits the display into.
int MosaicLeastRows(const PcDisplay& display, const GraphicsFrame* shownFirst);

}  // namespace duvo
