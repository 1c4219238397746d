/*
 * Returns 8x16 glyphs by reference; every byte value indexes the 256-entry table.
 */
#include "platform/fonts/vga_font.h"

#include "platform/fonts/font_data.h"

namespace duvo {

const Glyph8x16& VgaFontGlyph(std::uint8_t character) { return kVgaFontGlyphs[character]; }

}  // namespace duvo
