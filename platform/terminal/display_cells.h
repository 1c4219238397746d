#pragma once

// The display as it is now, in the terminal's cells: the text screen with
// each byte as its code page 437 glyph, or in graphics mode the frame's
// mosaic (see mosaic/mosaic.h for `shownFirst` and `symbols`; by default a
// first showing in block and quadrant characters). A mosaic for fewer `rows`
// fits the frame into the grid's top rows; text screens always fill all 25.

#include "platform/pc_display.h"
#include "platform/terminal/cells/mosaic_symbols.h"
#include "platform/terminal/cells/terminal_cells.h"

namespace duvo {

TerminalGrid RenderTerminalCells(const PcDisplay& display);
// `rows` is the mosaic's height in cells (see RenderGraphicsMosaic).
TerminalGrid RenderTerminalCells(const PcDisplay& display, const GraphicsFrame* shownFirst, MosaicSymbols symbols,
                                 int rows = kTextRows);

}  // namespace duvo
