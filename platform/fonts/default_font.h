#pragma once

// The 8x8 default font, in code page 437 order: the graphics kernel's font 0,
// and the console's font in graphics mode. Built at build time from Debian's
// Uni2-VGA8 console font, with the characters it lacks or only imitates taken
// from the 8x16 VGA font reduced to 8 rows (tools/fontgen).

#include <array>
#include <cstdint>

namespace duvo {

// Eight rows of one glyph, top first; bit 7 of each row is the leftmost pixel.
using Glyph8x8 = std::array<std::uint8_t, 8>;

const Glyph8x8& DefaultFontGlyph(std::uint8_t character);

}  // namespace duvo
