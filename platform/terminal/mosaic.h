#pragma once

// A stand-in for the graphics frame in a terminal that shows no pixels.
//
// Each 8x8-pixel block of the 640x200 frame becomes one cell holding an upper
// half block: its foreground shows the block's top 8x4 pixels and its
// background the bottom 8x4. A half shows the colour most of its non-black
// pixels have (ties go to the lower colour number), and black only when all
// 32 pixels are black, so one-pixel lines and half-set fill patterns stay
// visible. The frame's OutTextXY texts are then written over it as
// characters, each from the cell that holds its first pixel, in its colour
// modulo 16 on black, cut off at the right edge.

#include "platform/pc_display.h"
#include "platform/terminal/terminal_cells.h"

namespace duvo {

inline constexpr char32_t kUpperHalfBlock = U'\u2580';

void RenderGraphicsMosaic(const PcDisplay& display, TerminalGrid& grid);

}  // namespace duvo
