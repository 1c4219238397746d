// OutTextXY and SetTextStyle: the default font's whole-cell rule, the
// stroked fonts' heights, and the record of drawn texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>

#include "platform/graphics/graphics_kernel.h"
#include "platform/headless/headless_front_end.h"
#include "platform/pc_platform.h"
#include "tests/support/frame_expectation.h"

namespace duvo {
namespace {

using test::FrameExpectation;

// These tests draw strings through OutTextXY and check the pixels, the measured extent of the ink,
// or the record in pc.display.drawnTexts. Default-font text is compared with a FrameExpectation,
// while stroked text is measured with Ink, which needs a black background. The fixture registers
// the resources once; InitGraph then clears the screen and the styles wherever a test draws again,
// so the text style has to be set after it. The style test builds its own platforms because some
// cases leave the fonts unregistered.
class GraphicsText : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGraphicsResources(graphics, pc.console);
        InitGraph();
    }
    void InitGraph() {
        int driver = kEgaDriver, mode = kEgaLowMode;
        graphics.InitGraph(driver, mode, "");
    }

    // The box starts inside out, so the first ink pixel sets all four sides. A left still at
    // INT_MAX therefore means that no ink was found.
    struct InkBox {
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    };
    // The smallest box round every pixel that is not black.
    std::optional<InkBox> Ink() const {
        InkBox box;
        for (int y = 0; y < kFrameHeight_px; ++y)
            for (int x = 0; x < kFrameWidth_px; ++x) {
                if (pc.display.Pixel(x, y) == 0) continue;
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
            }
        if (box.left == INT_MAX) return std::nullopt;
        return box;
    }

    // Declared in this order because pc is built from frontEnd and graphics refers into pc.
    HeadlessFrontEnd frontEnd;
    PcPlatform pc{frontEnd};
    GraphicsKernel& graphics = pc.graphics;
};

TEST_F(GraphicsText, TheDefaultFontDrawsACharacterOnlyIfItsWholeCellFits) {
    struct Case {
        const char* name;
        int x, y;
        const char* text;
        const char* drawn;  // the text as it should show: blanks for cells left out
        int size = 1;
    };
    // A cell is 8 * size pixels square. At 632 it ends on column 639 and is drawn; at 636 it would
    // end on 643 and is left out whole. From -4 the A is dropped, but the B still lands at 4. At
    // size 3, a cell at (616, 176) ends exactly on (639, 199). The cell at INT_MAX - 7 ends on
    // INT_MAX, so the next one would start beyond the range of int.
    for (const auto& [name, x, y, text, drawn, size] : {
             Case{"last whole cell", 632, 0, "A", "A"},
             Case{"cell past the right edge", 636, 0, "A", " "},
             Case{"later characters past the edge", 620, 0, "ABC", "AB "},
             Case{"last whole row", 0, 192, "A", "A"},
             Case{"cell past the bottom", 0, 193, "A", " "},
             Case{"skipped cells still advance", -4, 0, "AB", " B"},
             Case{"above the screen", 0, -1, "A", " "},
             Case{"no overflow at the far right", INT_MAX - 7, 0, "AB", ""},
             // Each bit a square of size x size, each row of the glyph its own band.
             Case{"size 2", 3, 5, "Hg%", "Hg%", 2},
             Case{"size 3, the last whole cell", 616, 176, "Ex", "E ", 3},
             Case{"size 10", 20, 10, "W", "W", 10},
         }) {
        InitGraph();
        graphics.SetTextStyle(FontNumber::Default, kHorizontalText, size);
        // A blue background: the text's clear bits must leave it alone.
        graphics.SetFillStyle(FillPattern::Solid, 1);
        // Nothing on the fresh screen has colour 15, so the fill covers all of it.
        graphics.FloodFill(0, 0, 15);
        graphics.SetColor(62);
        graphics.OutTextXY(x, y, text);
        FrameExpectation expected(1);
        // A blank in the drawn string paints nothing but still advances one cell, which stands in
        // for a skipped character. Colour 62 is expected as 62 - 48 = 14.
        expected.DefaultFontText(x, y, drawn, 14, size);
        EXPECT_TRUE(expected.Matches(pc.display)) << name;
    }
}

TEST_F(GraphicsText, StrokedCapitalsSpanTheFontsHeightFromTheCapLineAtY) {
    struct Case {
        FontNumber font;
        int size;
        int height_px;
    };
    for (const auto& [font, size, height_px] : {
             Case{FontNumber::Triplex, 1, 18},
             Case{FontNumber::Small, 3, 6},
             Case{FontNumber::Triplex, 2, 36},
             Case{FontNumber::Small, 1, 2},
         }) {
        // Every capital but Q, whose tail goes below the baseline.
        for (const char capital : std::string_view("ABCDEFGHIJKLMNOPRSTUVWXYZ")) {
            // Ink measures everything on the screen, so the previous letter has to be cleared
            // first.
            InitGraph();
            graphics.SetTextStyle(font, kHorizontalText, size);
            graphics.OutTextXY(300, 40, std::string(1, capital));
            const auto ink = Ink();
            ASSERT_TRUE(ink) << capital;
            EXPECT_EQ(ink->top, 40) << capital << " in font " << static_cast<int>(font) << " size " << size;
            // Both rows count, hence the + 1: a Triplex capital at size 1 runs from row 40 to row
            // 57, which is 18 rows.
            EXPECT_EQ(ink->bottom - ink->top + 1, height_px)
                << capital << " in font " << static_cast<int>(font) << " size " << size;
            // Only a lower limit, since a glyph may leave some space before its first stroke.
            EXPECT_GE(ink->left, 300) << capital;
        }
    }
}

TEST_F(GraphicsText, StrokedTextAdvancesByEachGlyphAndClipsPerPixel) {
    graphics.SetTextStyle(FontNumber::Triplex, kHorizontalText, 1);
    graphics.OutTextXY(100, 60, "IIIIIIIIII");
    // Ten separate glyphs, evenly spaced: the gaps between their first ink
    // columns differ by at most the rounding of one pixel.
    std::vector<int> glyphLefts;
    bool inGlyph = false;
    for (int x = 0; x < kFrameWidth_px; ++x) {
        bool ink = false;
        for (int y = 0; y < kFrameHeight_px; ++y) ink = ink || pc.display.Pixel(x, y) != 0;
        if (ink && !inGlyph) glyphLefts.push_back(x);
        inGlyph = ink;
    }
    ASSERT_EQ(glyphLefts.size(), 10u);
    EXPECT_GE(glyphLefts[0], 100);
    std::vector<int> gaps;
    for (std::size_t i = 1; i < glyphLefts.size(); ++i) gaps.push_back(glyphLefts[i] - glyphLefts[i - 1]);
    // The ten glyphs asserted above give nine gaps, so both iterators point at real elements.
    const auto [narrowest, widest] = std::minmax_element(gaps.begin(), gaps.end());
    EXPECT_LE(*widest - *narrowest, 1);

    // Over the bottom-right corner: the part of the H on the screen is still
    // drawn, up to the edges.
    InitGraph();
    // InitGraph has put the default font back, so the style must be set again. Unlike the default
    // font, a stroked glyph is cut pixel by pixel, and its ink must reach the last column and row.
    graphics.SetTextStyle(FontNumber::Triplex, kHorizontalText, 1);
    graphics.OutTextXY(630, 190, "H");
    const auto clipped = Ink();
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->right, 639);
    EXPECT_EQ(clipped->bottom, 199);
}

TEST_F(GraphicsText, AByteWithoutAStrokedGlyphIsABoxOfCapitalHeight) {
    graphics.SetTextStyle(FontNumber::Triplex, kHorizontalText, 1);
    graphics.OutTextXY(200, 100, "\x01");
    const auto box = Ink();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->top, 100);
    EXPECT_EQ(box->bottom, 117);
    // Row 108 runs through the middle of the box: ink at both sides and black halfway between
    // shows an outline, not a filled block.
    EXPECT_EQ(pc.display.Pixel(box->left, 108), 15);
    EXPECT_EQ(pc.display.Pixel(box->right, 108), 15);
    EXPECT_EQ(pc.display.Pixel((box->left + box->right) / 2, 108), 0);
}

TEST_F(GraphicsText, EveryCallIsRecordedWithItsStyleDrawnOrNot) {
    graphics.SetColor(62);
    graphics.OutTextXY(636, 2, "cut");
    graphics.SetTextStyle(FontNumber::Triplex, kHorizontalText, 1);
    graphics.SetColor(59);
    graphics.OutTextXY(140, 77, "By \xB0");
    graphics.SetTextStyle(FontNumber::Small, kHorizontalText, 3);
    graphics.SetColor(6);
    graphics.OutTextXY(-5, 250, "");
    // The record keeps the full text even if none of it reaches the screen, as for "cut" at 636,
    // and an empty string is recorded too. Colours are stored modulo 16: 62 as 14 and 59 as 11.
    EXPECT_EQ(pc.display.drawnTexts, (std::vector<DrawnText>{
                                         {636, 2, 0, 1, 14, "cut"},
                                         {140, 77, 1, 1, 11, "By \xB0"},
                                         {-5, 250, 2, 3, 6, ""},
                                     }));
}

TEST(GraphicsTextStyle, RefusesWhatItCannotDrawAndKeepsTheStyle) {
    struct Case {
        const char* name;
        bool registered;
        FontNumber font;
        int direction;
        int size;
        int result;
        int recordedFont, recordedSize;
    };
    // Refused calls leave font 0 at size 1, the style set by InitGraph. A size outside 1 to 10 is
    // not an error but is moved to the nearer limit, so 0 becomes 1 and 11 becomes 10.
    for (const auto& [name, registered, font, direction, size, result, recordedFont, recordedSize] : {
             Case{"font not registered", false, FontNumber::Triplex, 0, 1, kGraphicsFontNotFound, 0, 1},
             Case{"vertical text", true, FontNumber::Triplex, 1, 1, kGraphicsError, 0, 1},
             Case{"font number 5", true, static_cast<FontNumber>(5), 0, 1, kGraphicsInvalidFontNumber, 0, 1},
             Case{"font number -1", true, static_cast<FontNumber>(-1), 0, 1, kGraphicsInvalidFontNumber, 0, 1},
             Case{"size 0 counts as 1", true, FontNumber::Small, 0, 0, kGraphicsOk, 2, 1},
             Case{"size 11 counts as 10", true, FontNumber::Gothic, 0, 11, kGraphicsOk, 4, 10},
             Case{"the default font needs no registration", false, FontNumber::Default, 0, 2, kGraphicsOk, 0, 2},
         }) {
        HeadlessFrontEnd frontEnd;
        PcPlatform pc{frontEnd};
        if (registered) RegisterGraphicsResources(pc.graphics, pc.console);
        // The driver alone, so InitGraph works when the fonts are left out.
        pc.graphics.RegisterGraphDriver(BuiltInGraphicsResources()[0].image);
        int driver = kEgaDriver, mode = kEgaLowMode;
        pc.graphics.InitGraph(driver, mode, "");
        pc.graphics.SetTextStyle(font, direction, size);
        EXPECT_EQ(pc.graphics.GraphResult(), result) << name;
        // Drawing one character reveals the style in force, because its record holds the font and
        // size that were used.
        pc.graphics.OutTextXY(0, 0, "x");
        ASSERT_EQ(pc.display.drawnTexts.size(), 1u) << name;
        EXPECT_EQ(pc.display.drawnTexts[0].font, recordedFont) << name;
        EXPECT_EQ(pc.display.drawnTexts[0].size, recordedSize) << name;
    }
}

}  // namespace
}  // namespace duvo
