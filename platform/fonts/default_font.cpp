/*
 * Returns 8x8 glyphs by reference; every byte value indexes the 256-entry table.
 */
#include "platform/fonts/default_font.h"

#include "platform/fonts/font_data.h"

namespace duvo {

const Glyph8x8& DefaultFontGlyph(std::uint8_t character) { return kDefaultFontGlyphs[character]; }

}  // namespace duvo
