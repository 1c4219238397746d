#pragma once

// The kitty graphics protocol, as far as the viewer uses it: one image, put
// at the cursor's cell and stretched over a block of cells, replaced by each
// new transmission and deleted when graphics mode ends.
//
// The image is sent as a=T (transmit and place), f=100 (PNG), with its own
// image and placement ids so that a new picture replaces the old one, c and
// r (the block of cells it covers), C=1 (the cursor stays where it is) and
// q=2 (no answers, which would otherwise arrive as input). The PNG goes in
// base64, in chunks of at most 4096 characters, each but the last with m=1.

#include <cstdint>
#include <span>
#include <string>

namespace duvo {

// The escape sequences that show `png` at the cursor over columns x rows
// cells.
std::string KittyPlaceImage(std::span<const std::uint8_t> png, int columns, int rows);

// Deletes the image and frees its data.
std::string KittyDeleteImage();

}  // namespace duvo
