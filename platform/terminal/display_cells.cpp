/*
 * Chooses between two ways of filling the terminal's grid: text cells are translated one by one,
 * and a graphics frame is handed to the mosaic.
 */
#include "platform/terminal/display_cells.h"

#include "platform/cp437.h"
#include "platform/terminal/mosaic/mosaic.h"

namespace duvo {

TerminalGrid TextScreenCells(const PcDisplay& display) {
    TerminalGrid grid;
    // One index serves both arrays, so the display's cells must run row by row like the grid's.
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const TextCell& cell = display.cells[i];
        // The blink bit is never set by this program; the background is the
        // attribute's three colour bits.
        grid[i] = TerminalCell{kCp437ToUnicode[cell.character], static_cast<std::uint8_t>(ForegroundOf(cell.attribute)),
                               static_cast<std::uint8_t>(BackgroundOf(cell.attribute))};
    }
    return grid;
}

TerminalGrid RenderTerminalCells(const PcDisplay& display) {
    return RenderTerminalCells(display, nullptr, MosaicSymbols::BlocksAndQuadrants);
}

TerminalGrid RenderTerminalCells(const PcDisplay& display, const GraphicsFrame* shownFirst, MosaicSymbols symbols,
                                 int rows, bool lastCellBlank) {
    // Text returns before the symbols, the row count or the blank last cell are looked at, so
    // those arguments affect graphics only.
    if (display.mode != DisplayMode::Graphics) return TextScreenCells(display);
    TerminalGrid grid;
    RenderGraphicsMosaic(display, shownFirst, symbols, grid, rows, lastCellBlank);
    return grid;
}

}  // namespace duvo
