// The bitmap fonts built from Debian's console fonts: CP437 order, and the
// characters the 8x8 console font lacks or only imitates filled in.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fonts/default_font.h"
#include "platform/fonts/vga_font.h"

namespace duvo {
namespace {

template <typename Glyph>
bool IsBlank(const Glyph& glyph) {
    return std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row == 0; });
}

// Runs of set rows separated by blank ones: the horizontal strokes a glyph
// shows.
int HorizontalStrokes(const Glyph8x8& glyph) {
    int strokes = 0;
    for (std::size_t row = 0; row < glyph.size(); ++row)
        if (glyph[row] != 0 && (row == 0 || glyph[row - 1] == 0)) ++strokes;
    return strokes;
}

TEST(DefaultFont, IsInCodePage437Order) {
    EXPECT_EQ(DefaultFontGlyph('A'), (Glyph8x8{0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00}));
    EXPECT_EQ(DefaultFontGlyph(0xDB), (Glyph8x8{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));  // full block
    for (const std::uint8_t blank : {0x00, 0x20, 0xFF}) EXPECT_TRUE(IsBlank(DefaultFontGlyph(blank))) << int{blank};
    EXPECT_NE(DefaultFontGlyph('a'), DefaultFontGlyph('A'));
}

TEST(DefaultFont, FillsInWhatThe8x8ConsoleFontLacksOrImitates) {
    // Missing from it: right and left pointers, peseta, reversed not, infinity,
    // intersection, identical to.
    for (const std::uint8_t character : {0x10, 0x11, 0x9E, 0xA9, 0xEC, 0xEF, 0xF0})
        EXPECT_FALSE(IsBlank(DefaultFontGlyph(character))) << std::hex << int{character};
    EXPECT_NE(DefaultFontGlyph(0x10), DefaultFontGlyph(0x11));
    // The reduction from 16 rows keeps the three bars of "identical to" apart.
    EXPECT_EQ(HorizontalStrokes(DefaultFontGlyph(0xF0)), 3);

    // Only imitated by it: triangles drawn as arrows, double lines as single.
    const std::pair<std::uint8_t, std::uint8_t> distinct[] = {
        {0x1E, 0x18}, {0x1F, 0x19}, {0xCD, 0xC4}, {0xBA, 0xB3}, {0xCE, 0xC5}, {0xC9, 0xDA}, {0xD5, 0xC9},
    };
    for (const auto& [character, lookAlike] : distinct)
        EXPECT_NE(DefaultFontGlyph(character), DefaultFontGlyph(lookAlike))
            << std::hex << int{character} << " looks like " << int{lookAlike};
    EXPECT_EQ(HorizontalStrokes(DefaultFontGlyph(0xCD)), 2);  // double horizontal line
}

TEST(VgaFont, IsTheConsoles8x16FontInCodePage437Order) {
    EXPECT_EQ(VgaFontGlyph('A'), (Glyph8x16{0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6,
                                            0x00, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(std::all_of(VgaFontGlyph(0xDB).begin(), VgaFontGlyph(0xDB).end(),
                            [](std::uint8_t row) { return row == 0xFF; }));
    for (const std::uint8_t blank : {0x00, 0x20, 0xFF}) EXPECT_TRUE(IsBlank(VgaFontGlyph(blank))) << int{blank};
    EXPECT_NE(VgaFontGlyph(0xCD), VgaFontGlyph(0xC4));
}

}  // namespace
}  // namespace duvo
