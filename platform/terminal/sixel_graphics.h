#pragma once

// A picture as a DEC sixel image: DCS q ... ST, colour registers 0-15
// defined as the 16 PC colours (register n is PC colour n), encoded by
// libsixel for the smallest output. About 11 KB for the chart at the frame's
// own size.

#include <string>

#include "platform/terminal/frame_scaling.h"

namespace duvo {

// The sixel image, or empty if libsixel failed.
std::string EncodeSixel(const IndexedImage& image);

}  // namespace duvo
