#pragma once

// Taking the frame's texts out of the picture before it becomes a mosaic:
// they are written over it as characters, and their strokes, cut up into
// blocks, would only be noise around them.
//
// A text's footprint is where its pixels can be. For the default font it is
// exact: 8 x size pixels per character from the text's point. For a stroked
// font it is the rows from a quarter of the font's height above the cap line
// to half its height below the baseline, and the columns from two pixels
// before the text's point to the last one that has a pixel of the text's
// colour in those rows before a gap without any: twice the font's height,
// and at least two cells. Inside the
// footprint, every pixel of the text's colour takes the colour most of the
// footprint's other pixels have.

#include <array>

#include "platform/pc_display.h"
#include "platform/terminal/cells/terminal_cells.h"

namespace duvo {

// The display's frame without its texts: the frame itself when no text has
// a footprint on it, else `scratch`, made a copy of it with the texts
// erased.
const GraphicsFrame& FrameWithoutTexts(const PcDisplay& display, GraphicsFrame& scratch);

// How many pixels of each colour (0-15) the frame's rectangle from
// (left, top) to (right, bottom), inclusive, holds.
std::array<int, 16> ColourCounts(const GraphicsFrame& frame, int left, int top, int right, int bottom);

}  // namespace duvo
