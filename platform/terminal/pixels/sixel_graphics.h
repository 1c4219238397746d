#pragma once

// A picture as a DEC sixel image: DCS 0;1 q, the raster size, the colour
// registers of the PC colours it uses (register n is PC colour n), then one
// band of six rows at a time.
//
// Each band is painted first all over in one colour, the one that makes the
// band's bytes fewest (most often the band's most frequent colour), and then
// every other colour only where it is, on top: P2=1 leaves the bits a colour
// does not set as they were. Repeats go as run lengths (!n) where shorter.
// About 4.5 KB for the title and 10 KB for the chart at the frame's own size.

#include <string>

#include "platform/terminal/pixels/frame_scaling.h"

namespace duvo {

// The sixel image of a picture in PC colours 0-15.
std::string EncodeSixel(const IndexedImage& image);

}  // namespace duvo
