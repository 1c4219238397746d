#include "platform/terminal/mosaic/console_characters.h"

#include <cstdint>

#include "platform/fonts/default_font.h"
#include "platform/terminal/mosaic/cell_shapes.h"

namespace duvo {

bool CellChanged(const GraphicsFrame& before, const GraphicsFrame& after, int column, int row) {
    // A pixel row of the cell is one 64-bit word, compared as such: the
    // mosaic asks this of every cell, and a call to memcmp per row is what
    // the sanitizers and the fuzzer's hooks intercept and record.
    for (int y = row * kGraphicsCell_px; y < (row + 1) * kGraphicsCell_px; ++y) {
        const auto start = static_cast<std::size_t>(y * kFrameWidth_px + column * kGraphicsCell_px);
        if (EightPixels(before.data() + start) != EightPixels(after.data() + start)) return true;
    }
    return false;
}

std::optional<TerminalCell> ConsoleCharacterAt(const PcDisplay& display, int column, int row) {
    const std::optional<TwoColours> split = SplitTwoColours(PixelsOfCell(display.frame, column, row));
    if (!split) return std::nullopt;  // one colour, or three: not the console's
    // The cell as the bit pattern of the pixels in its first pixel's colour,
    // the font's way: the leftmost pixel in the high bit.
    Glyph8x8 pattern{};
    for (int y = 0; y < kGraphicsCell_px; ++y)
        for (int x = 0; x < kGraphicsCell_px; ++x)
            if (!((split->otherShape >> (y * kGraphicsCell_px + x)) & 1))
                pattern[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
    const std::uint8_t first = split->first, second = split->other;
    // Glyphs compared as words, as the cells above.
    const std::uint64_t shape = EightPixels(pattern.data()), inverse = ~shape;
    for (int character = '!'; character <= '~'; ++character) {
        const std::uint64_t glyph = EightPixels(DefaultFontGlyph(static_cast<std::uint8_t>(character)).data());
        if (glyph == shape) return TerminalCell{static_cast<char32_t>(character), first, second};
        if (glyph == inverse) return TerminalCell{static_cast<char32_t>(character), second, first};
    }
    return std::nullopt;
}

}  // namespace duvo
