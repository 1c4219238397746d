#pragma once

// Reading back what the console wrote on the graphics screen.
//
// In graphics mode the console draws each character (the line editor's echo
// among them) as one whole 8x8 cell: the default font's glyph in the text
// colour, every other pixel in the background colour. A cell that changed
// since the graphics screen was first shown and is now exactly that for a
// printable ASCII character can therefore be shown as the character itself.
// (Only changed cells: the picture itself has cells that look like "_".)
// Uniform cells (a blank) read as nothing: the mosaic shows them as they are.

#include <optional>

#include "platform/pc_display.h"
#include "platform/terminal/cells/terminal_cells.h"

namespace duvo {

// True if the 8x8 pixels of cell (column, row) differ between the frames.
bool CellChanged(const GraphicsFrame& before, const GraphicsFrame& after, int column, int row);

// The character (33-126) with its colours that cell (column, row) of the
// frame shows, or nothing.
std::optional<TerminalCell> ConsoleCharacterAt(const PcDisplay& display, int column, int row);

}  // namespace duvo
