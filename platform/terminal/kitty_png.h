#pragma once

// An indexed picture as PNG bytes in memory, for the kitty graphics protocol.
// With the 16 PC colours the PNG is 4 bits per pixel, so the chart is about
// 2.5 KB at the frame's own size.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/pc_palette.h"
#include "platform/terminal/frame_scaling.h"

namespace duvo {

// The PNG, or empty if libpng failed. Every pixel is an index below
// palette.size(), and the palette has 1 to 256 entries.
std::vector<std::uint8_t> EncodeIndexedPng(const IndexedImage& image, std::span<const Rgb> palette);

}  // namespace duvo
