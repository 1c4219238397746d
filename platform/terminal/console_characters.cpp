/*
 * Recognises font characters in the pixels of a graphics frame and tells which cells differ
 * between two frames. A cell is reduced to two colours and an 8-byte bit pattern, which is then
 * compared with the default font's printable ASCII glyphs.
 */
#include "platform/terminal/console_characters.h"

#include <algorithm>

#include "platform/fonts/default_font.h"
#include "platform/terminal/cell_shapes.h"

namespace duvo {

// Compares one run of pixels per scan line and stops at the first difference. Column and row count
// in cells and must lie inside the frame, as nothing checks them.
bool CellChanged(const GraphicsFrame& before, const GraphicsFrame& after, int column, int row) {
    for (int y = row * kGraphicsCell_px; y < (row + 1) * kGraphicsCell_px; ++y) {
        const auto start = static_cast<std::size_t>(y * kFrameWidth_px + column * kGraphicsCell_px);
        if (!std::equal(before.begin() + start, before.begin() + start + kGraphicsCell_px, after.begin() + start))
            return true;
    }
    return false;
}

std::optional<TerminalCell> ConsoleCharacterAt(const PcDisplay& display, int column, int row) {
    const std::optional<TwoColours> split = SplitTwoColours(PixelsOfCell(display.frame, column, row));
    if (!split) return std::nullopt;  // one colour, or three: not the console's
    // The cell as the bit pattern of the pixels in its first pixel's colour,
    // the font's way: the leftmost pixel in the high bit.
    Glyph8x8 pattern{};
    // Bit y * 8 + x of otherShape marks a pixel in the second colour; the rest are set here, x = 0
    // as 0x80 and x = 7 as 0x01.
    for (int y = 0; y < kGraphicsCell_px; ++y)
        for (int x = 0; x < kGraphicsCell_px; ++x)
            if (!((split->otherShape >> (y * kGraphicsCell_px + x)) & 1))
                pattern[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
    const std::uint8_t first = split->first, second = split->other;
    Glyph8x8 inverse{};
    for (std::size_t y = 0; y < pattern.size(); ++y) inverse[y] = static_cast<std::uint8_t>(~pattern[y]);
    for (int character = '!'; character <= '~'; ++character) {
        const Glyph8x8& glyph = DefaultFontGlyph(static_cast<std::uint8_t>(character));
        if (glyph == pattern) return TerminalCell{static_cast<char32_t>(character), first, second};
        // The first pixel may belong to the background, and then the glyph matches the inverse and
        // the colours swap roles.
        if (glyph == inverse) return TerminalCell{static_cast<char32_t>(character), second, first};
    }
    return std::nullopt;
}

}  // namespace duvo
