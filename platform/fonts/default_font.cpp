#include "platform/fonts/default_font.h"

namespace duvo {

// Placeholder until the embedded font lands: every glyph is a box outline, so
// echoed characters are at least visible.
const Glyph8x8& DefaultFontGlyph(std::uint8_t /*character*/) {
    static const Glyph8x8 box = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
    return box;
}

}  // namespace duvo
