#include "screens/title_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "platform/headless/headless_front_end.h"
#include "screens/activity_chart.h"
#include "tests/support/frame_expectation.h"

namespace duvo {
namespace {

using test::FrameExpectation;

// The Triplex lines are stroked, so their pixels are known only by colour
// and row; they must stay inside the black panel, right of x 140.
constexpr int kPanelLeft = 56, kPanelTop = 56, kPanelRight = 583, kPanelBottom = 143;
constexpr int kTextLeft = 140;

// The title as drawn before the Triplex lines, plus "Hit [Enter]".
FrameExpectation TitleWithoutTriplex() {
    FrameExpectation expected(0);
    expected.OutlineExactly(0, 0, 639, 199, 4);
    expected.FillExactly(8, 8, 631, 191, 1);
    expected.FillExactly(24, 24, 615, 175, 9);
    expected.FillExactly(40, 40, 599, 159, 3);
    expected.FillExactly(56, 56, 583, 143, 0);
    expected.DefaultFontText(2, 190, "Hit [Enter]", 14);
    return expected;
}

struct TitleRun {
    HeadlessFrontEnd frontEnd;
    PcPlatform platform{frontEnd};

    explicit TitleRun(std::string_view typed) {
        frontEnd.QueueText(typed);
        RegisterGraphicsResources(platform.graphics, platform.console);
        ShowTitleScreen(platform, GraphicsSelection{});
    }
    const PcDisplay& Shown() const { return frontEnd.Frames().front(); }
};

TEST(TitleScreen, BorderFramesAndPromptSweptPixelByPixel) {
    TitleRun run("\n");
    ASSERT_EQ(run.frontEnd.Frames().size(), 1u);
    ASSERT_EQ(run.Shown().mode, DisplayMode::Graphics);

    FrameExpectation expected = TitleWithoutTriplex();
    for (int colour : {3, 11, 9}) expected.AlsoAllow(kTextLeft, kPanelTop, kPanelRight, kPanelBottom, colour);
    EXPECT_TRUE(expected.Matches(run.Shown()));
}

TEST(TitleScreen, TriplexLinesInTheirColoursAndRows) {
    TitleRun run("\n");
    struct Line {
        int colour;
        int top;
    };
    // Cyan title, then the two credit lines in EGA codes 59 and 57, which
    // show as light cyan and light blue.
    for (const auto [colour, top] : {Line{3, 60}, Line{11, 77}, Line{9, 96}}) {
        SCOPED_TRACE("colour " + std::to_string(colour));
        int lowest = kFrameHeight_px, highest = -1, leftmost = kFrameWidth_px, count = 0;
        for (int y = kPanelTop; y <= kPanelBottom; ++y) {
            for (int x = kPanelLeft; x <= kPanelRight; ++x) {
                if (run.Shown().Pixel(x, y) != colour) continue;
                ++count;
                lowest = std::min(lowest, y);
                highest = std::max(highest, y);
                leftmost = std::min(leftmost, x);
            }
        }
        ASSERT_GT(count, 100);
        EXPECT_GE(lowest, top);
        EXPECT_LE(highest, top + 24);  // 18 rows down to the baseline, then descenders
        EXPECT_GE(leftmost, kTextLeft);
        EXPECT_LE(leftmost, kTextLeft + 4);
    }

    const std::vector<DrawnText>& texts = run.Shown().drawnTexts;
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], (DrawnText{140, 60, 1, 1, 3, "Duvo Reader!  Version 2.0"}));
    EXPECT_EQ(texts[3], (DrawnText{2, 190, 0, 1, 14, "Hit [Enter]"}));
    for (std::size_t credit : {1u, 2u}) {
        EXPECT_EQ(texts[credit].x_px, 140);
        EXPECT_EQ(texts[credit].font, 1);
        EXPECT_FALSE(texts[credit].text.empty());
    }
    EXPECT_EQ(texts[1].y_px, 77);
    EXPECT_EQ(texts[1].color % 16, 11);
    EXPECT_EQ(texts[2].y_px, 96);
    EXPECT_EQ(texts[2].color % 16, 9);
}

TEST(TitleScreen, TypedTextIsConsumedAndEchoedBlackInsideThePanel) {
    // The line editor echoes at the black panel's top-left cell in black on
    // black: typing can blank cells of the panel (the title's top rows once
    // it passes x 140) but touches nothing else.
    TitleRun run("Hello, title screen\x08!\nnext");
    ASSERT_EQ(run.frontEnd.Frames().size(), 22u);
    EXPECT_EQ(run.frontEnd.KeysLeft(), 4u);
    const PcDisplay& typed = run.frontEnd.Frames().back();
    int blanked = 0, elsewhere = 0;
    for (int y = 0; y < kFrameHeight_px; ++y) {
        for (int x = 0; x < kFrameWidth_px; ++x) {
            if (typed.Pixel(x, y) == run.Shown().Pixel(x, y)) continue;
            const bool inFirstPanelRow = x >= kPanelLeft && x <= kPanelRight && y >= kPanelTop && y < kPanelTop + 8;
            ++(inFirstPanelRow && typed.Pixel(x, y) == 0 ? blanked : elsewhere);
        }
    }
    EXPECT_GT(blanked, 0);  // 19 cells reach the title's first letters
    EXPECT_EQ(elsewhere, 0);
}

// Both graphics screens hand the driver back the text screen it had, with
// the full window: the cells are untouched by graphics, the cursor is home,
// and it can be moved to the bottom-right corner.
TEST(GraphicsScreens, ReturnInTextModeWithTheFullWindow) {
    const DayTable table{};
    struct Screen {
        const char* name;
        void (*show)(PcPlatform&, const DayTable&);
    };
    for (const auto& [name, show] : {
             Screen{"title", [](PcPlatform& platform, const DayTable&) { ShowTitleScreen(platform, {}); }},
             Screen{"chart",
                    [](PcPlatform& platform, const DayTable& days) { ShowActivityChart(platform, {}, days, 1, 1); }},
         }) {
        SCOPED_TRACE(name);
        HeadlessFrontEnd frontEnd;
        frontEnd.QueueText("typed\n");
        PcPlatform platform(frontEnd);
        RegisterGraphicsResources(platform.graphics, platform.console);
        platform.display.Cell(9, 9) = TextCell{'Q', MakeAttribute(12, 1)};
        show(platform, table);

        EXPECT_EQ(platform.display.mode, DisplayMode::Text);
        EXPECT_EQ(platform.display.Cell(9, 9), (TextCell{'Q', MakeAttribute(12, 1)}));
        EXPECT_EQ(std::pair(platform.display.cursorColumn, platform.display.cursorRow), std::pair(0, 0));
        platform.console.MoveCursor(80, 25);
        EXPECT_EQ(std::pair(platform.display.cursorColumn, platform.display.cursorRow), std::pair(79, 24));
    }
}

}  // namespace
}  // namespace duvo
