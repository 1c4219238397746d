#pragma once

// A picture as a DEC sixel image: DCS 0;1 q, the raster size, the colour
// registers of the PC colours it uses (register n is PC colour n), then one
// band of six rows at a time.
//
// Each band is painted in passes from the left, and a pass paints at each
// column one of its colours, switching colour within the pass where the
// columns do (P2=1 leaves the bits a colour does not set as they were).
// The first pass paints one colour over the whole band, or each column's
// first colour over the column; later colours go over it, covering their
// own rows or those of the colours still to come as well, whichever is
// shorter; the colour selected last stays selected into the next band.
// Repeats go as run lengths (!n) where shorter. About 6.9 KB for the title
// and 15 KB for the chart over 80x25 cells of 8x16 pixels.

#include <string>

#include "platform/terminal/pixels/frame_scaling.h"

namespace duvo {

// The sixel image of a picture in PC colours 0-15.
std::string EncodeSixel(const IndexedImage& image);

}  // namespace duvo
