#pragma once

// The bitmap fonts' glyph tables, generated at build time by tools/fontgen
// (see fonts.cmake). Use DefaultFontGlyph and VgaFontGlyph instead.

#include <array>

#include "platform/fonts/default_font.h"
#include "platform/fonts/vga_font.h"

namespace duvo {

extern const std::array<Glyph8x8, 256> kDefaultFontGlyphs;
extern const std::array<Glyph8x16, 256> kVgaFontGlyphs;

}  // namespace duvo
