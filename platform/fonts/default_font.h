#pragma once

// The 8x8 default font, in code page 437 order.

#include <array>
#include <cstdint>

namespace duvo {

// Eight rows of one glyph, top first; bit 7 of each row is the leftmost pixel.
using Glyph8x8 = std::array<std::uint8_t, 8>;

const Glyph8x8& DefaultFontGlyph(std::uint8_t character);

}  // namespace duvo
