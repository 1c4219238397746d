/*
 * Checks, pixel by pixel, the 640x400 picture that ComposeScreen makes from a PcDisplay. The
 * picture tests set up a display, compose it and compare the result with colours worked out here,
 * or with the same display in the other cursor phase. A text cell takes 8x16 pixels; a graphics
 * frame row takes two picture lines. The last test checks the palette alone.
 */
#include "platform/window/screen_image.h"

#include <gtest/gtest.h>

#include "platform/fonts/vga_font.h"

namespace duvo {
namespace {

// Colours written out, so a swapped channel or a wrong palette entry shows.
constexpr RgbPixel kBlack = 0x000000, kBlue = 0x0000AA, kRed = 0xAA0000, kBrown = 0xAA5500,
                   kLightGrey = 0xAAAAAA, kLightBlue = 0x5555FF, kLightRed = 0xFF5555, kYellow = 0xFFFF55,
                   kWhite = 0xFFFFFF, kGreen = 0x00AA00;

// A glyph line is one byte with its leftmost pixel in bit 7, so x = 0 shifts by 7 and x = 7 by 0.
// Callers keep x in 0 to 7 and line in 0 to 15.
bool GlyphBit(std::uint8_t character, int x, int line) {
    return (VgaFontGlyph(character)[static_cast<std::size_t>(line)] >> (7 - x)) & 1;
}

PcDisplay TextScreen() {
    PcDisplay display;
    display.mode = DisplayMode::Text;
    // Out of the way of every cell a test looks at.
    display.cursorColumn = 40;
    display.cursorRow = 12;
    return display;
}

TEST(ScreenImage, TextCellsAreVgaGlyphsInTheirColours) {
    struct Placed {
        int column, row;
        std::uint8_t character;
        std::uint8_t attribute;
        RgbPixel foreground, background;
    };
    // MakeAttribute takes the foreground first. The full block at (79, 24) must fill x 632 to 639
    // and y 384 to 399, the picture's last corner.
    const Placed placed[] = {
        {0, 0, 'A', MakeAttribute(14, 1), kYellow, kBlue},
        {79, 24, 0xDB, MakeAttribute(12, 2), kLightRed, kGreen},  // full block: the cell's exact extent
        {10, 5, 0x82, MakeAttribute(6, 7), kBrown, kLightGrey},
        {11, 5, 'g', MakeAttribute(15, 4), kWhite, kRed},  // a descender, right of the last
    };
    PcDisplay display = TextScreen();
    for (const Placed& p : placed) display.Cell(p.column, p.row) = {p.character, p.attribute};
    // The expected pixels come from the same font, so blank glyphs would agree with a picture that
    // shows no characters.
    ASSERT_NE(VgaFontGlyph('A'), Glyph8x16{}) << "the font must be there for this test to mean anything";

    const RgbImage image = ComposeScreen(display, CursorPhase::Hidden);
    ASSERT_EQ(image.width_px, 640);
    ASSERT_EQ(image.height_px, 400);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int column = x / 8, row = y / 16;
            // A cell the test did not place counts as a light grey space on black, the state a new
            // PcDisplay must start in.
            RgbPixel expected = GlyphBit(' ', x % 8, y % 16) ? kLightGrey : kBlack;
            for (const Placed& p : placed)
                if (p.column == column && p.row == row)
                    expected = GlyphBit(p.character, x % 8, y % 16) ? p.foreground : p.background;
            ASSERT_EQ(image.At(x, y), expected) << "pixel " << x << "," << y;
        }
    }
}

TEST(ScreenImage, CursorIsAnUnderlineInTheCellsForegroundWhileShown) {
    PcDisplay display = TextScreen();
    display.Cell(3, 24) = {'x', MakeAttribute(9, 4)};
    display.cursorColumn = 3;
    display.cursorRow = 24;

    const RgbImage hidden = ComposeScreen(display, CursorPhase::Hidden);
    const RgbImage shown = ComposeScreen(display, CursorPhase::Shown);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool underline = x / 8 == 3 && (y == 24 * 16 + 13 || y == 24 * 16 + 14);
            ASSERT_EQ(shown.At(x, y), underline ? kLightBlue : hidden.At(x, y)) << "pixel " << x << "," << y;
        }
    }
    // The loop compares the two phases with each other, so an underline drawn in both would pass
    // it.
    EXPECT_NE(hidden.At(3 * 8, 24 * 16 + 13), kLightBlue) << "the hidden phase must not show it";
}

TEST(ScreenImage, CursorOffTheScreenOrInGraphicsModeDrawsNothing) {
    struct Case {
        const char* name;
        DisplayMode mode;
        int column, row;
    };
    // The graphics case has a cursor on a real cell, so only the mode can suppress it. Columns end
    // at 79 and rows at 24, which makes 80 and 25 the first values outside.
    const Case cases[] = {
        {"graphics mode", DisplayMode::Graphics, 0, 0},
        {"below the last row", DisplayMode::Text, 0, 25},
        {"right of the last column", DisplayMode::Text, 80, 0},
        {"negative", DisplayMode::Text, -1, -1},
    };
    for (const Case& c : cases) {
        PcDisplay display = TextScreen();
        display.mode = c.mode;
        display.cursorColumn = c.column;
        display.cursorRow = c.row;
        EXPECT_EQ(ComposeScreen(display, CursorPhase::Shown), ComposeScreen(display, CursorPhase::Hidden)) << c.name;
    }
}

TEST(ScreenImage, GraphicsFrameRowsAreDoubledInExactColours) {
    PcDisplay display;
    display.mode = DisplayMode::Graphics;
    display.Pixel(0, 0) = 4;
    display.Pixel(639, 199) = 15;
    display.Pixel(17, 100) = 57;  // an EGA colour code: 57 shows as 9
    display.Pixel(18, 100) = 6;
    display.Cell(0, 0) = {0xDB, MakeAttribute(15, 0)};  // text cells stay hidden in graphics mode

    const RgbImage image = ComposeScreen(display, CursorPhase::Shown);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            // Halving y maps two lines to one frame row: frame pixel (17, 100) must show at y 200
            // and 201.
            RgbPixel expected = kBlack;
            if (x == 0 && y / 2 == 0) expected = kRed;
            if (x == 639 && y / 2 == 199) expected = kWhite;
            if (x == 17 && y / 2 == 100) expected = kLightBlue;
            if (x == 18 && y / 2 == 100) expected = kBrown;
            ASSERT_EQ(image.At(x, y), expected) << "pixel " << x << "," << y;
        }
    }
}

TEST(ScreenImage, AllSixteenColoursAreThePcs) {
    // Bits 4, 2 and 1 add 0xAA of red, green and blue, and bit 8 adds 0x55 to all three. Colour 6
    // is the exception: brown has its green halved to 0x55.
    constexpr RgbPixel kPc[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int color = 0; color < 16; ++color) EXPECT_EQ(PcColor(color), kPc[color]) << "colour " << color;
}

}  // namespace
}  // namespace duvo
