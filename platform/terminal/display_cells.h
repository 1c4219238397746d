#pragma once

// The display as it is now, in the terminal's cells: the text screen with
// each byte as its code page 437 glyph, or in graphics mode the frame's
// mosaic (see mosaic/mosaic.h for `shownFirst` and `symbols`; by default a
// first showing in block and quadrant characters). A mosaic for fewer `rows`
// fits the frame into the grid's top rows; text screens always fill all 25.
// The front end, which has decided the mode already, calls the text screen's
// or the mosaic's own function.

#include "platform/pc_display.h"
#include "platform/terminal/cells/mosaic_symbols.h"
#include "platform/terminal/cells/terminal_cells.h"

namespace duvo {

// The text screen's cells, whatever the display's mode.
TerminalGrid TextScreenCells(const PcDisplay& display);

TerminalGrid RenderTerminalCells(const PcDisplay& display);
// `rows` is the mosaic's height in cells, and `lastCellBlank` asks for its
// bottom-right cell as a blank (see RenderGraphicsMosaic).
TerminalGrid RenderTerminalCells(const PcDisplay& display, const GraphicsFrame* shownFirst, MosaicSymbols symbols,
                                 int rows = kTextRows, bool lastCellBlank = false);

}  // namespace duvo
