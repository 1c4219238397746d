#pragma once

// The VGA 8x16 text-mode font, in code page 437 order, for front ends that
// draw the text screen in pixels. It is Debian's default8x16 console font,
// embedded at build time (tools/fontgen).

#include <array>
#include <cstdint>

namespace duvo {

// Sixteen rows of one glyph, top first; bit 7 of each row is the leftmost pixel.
using Glyph8x16 = std::array<std::uint8_t, 16>;

const Glyph8x16& VgaFontGlyph(std::uint8_t character);

}  // namespace duvo
