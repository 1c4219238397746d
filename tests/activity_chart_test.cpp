/*
 * Checks the chart's value helpers on their own and then whole rendered charts. Three table tests
 * call the text, height and day-wrapping functions directly. The chart tests build a day table,
 * let ChartRun draw it on a headless front end, and inspect the first captured frame. One compares
 * pixels with an expectation that itself uses the text and height helpers, so the helper tables
 * are what pin those numbers. The other compares the recorded text calls, which pins the dates
 * that the pixel test only brackets with a box.
 */
#include "screens/activity_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/headless/headless_front_end.h"
#include "screens/chart_values.h"
#include "screens/record_screen.h"
#include "tests/support/frame_expectation.h"
#include "tests/support/screen_frames.h"

namespace duvo {
namespace {

using test::FrameExpectation;

// The input is in tenths of a percent. -5 must give "-0.5": the whole part is 0 and cannot carry
// the sign, so the sign has to be written separately.
TEST(ChartValues, ValueTextHasOneDecimalAndIsNeverCut) {
    struct Case {
        std::int16_t percentActivity;
        const char* text;
    };
    for (const auto& [percentActivity, text] : {
             Case{455, "45.5"}, Case{5, "0.5"}, Case{1000, "100.0"}, Case{-20, "-2.0"}, Case{0, "0.0"},
             Case{-5, "-0.5"}, Case{32767, "3276.7"}, Case{-32768, "-3276.8"},
         }) {
        EXPECT_EQ(ActivityValueText(percentActivity), text) << "percentActivity " << percentActivity;
    }
}

// The scale is 150 pixels for 1000 tenths, or 0.15 pixel each. 10 gives 1.5 and rounds to 2, -10
// gives -1.5 and rounds to -2, while 1316 gives 197.4 and 1317 gives 197.55, on either side of a
// rounding step.
TEST(ChartValues, HeightRoundsHalvesAwayFromZero) {
    struct Case {
        std::int16_t percentActivity;
        std::int32_t height_px;
    };
    for (const auto& [percentActivity, height_px] : {
             Case{455, 68}, Case{10, 2}, Case{0, 0}, Case{3, 0}, Case{4, 1}, Case{9, 1}, Case{1000, 150},
             Case{1316, 197}, Case{1317, 198}, Case{-3, 0}, Case{-10, -2}, Case{-20, -3}, Case{32767, 4915},
             Case{-32768, -4915},
         }) {
        EXPECT_EQ(ActivityBarHeight_px(percentActivity), height_px) << "percentActivity " << percentActivity;
    }
}

// With 25 days, a start at 24 runs 24, 25, 1, 2 and on. A count of 1, 0 or below gives day 1 ten
// times, so even a bad count yields a valid day number.
TEST(ChartValues, DaysWrapToOneAfterTheDayCount) {
    using Days = std::array<std::int16_t, kChartBars>;
    struct Case {
        std::int16_t startDay;
        std::int16_t dayCount;
        Days days;
    };
    for (const auto& [startDay, dayCount, days] : {
             Case{24, 25, Days{24, 25, 1, 2, 3, 4, 5, 6, 7, 8}},
             Case{2, 3, Days{2, 3, 1, 2, 3, 1, 2, 3, 1, 2}},
             Case{1, 10, Days{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
             Case{1, 1, Days{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
             Case{1, 0, Days{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
             Case{1, -4, Days{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
         }) {
        EXPECT_EQ(ChartDays(startDay, dayCount), days) << "start " << startDay << ", dayCount " << dayCount;
    }
}

using test::ChartTable;

// Rows alternately CC and 33: set bits red, clear bits black.
int InterleaveColour(int x, int y) {
    // 0xCC is 11001100, so even rows are red in columns 0, 1, 4 and 5 of each eight, and 0x33
    // fills the other four on odd rows. The leftmost column is bit 7: x 11 on row 0 is column 3,
    // bit 4 of 0xCC, which is clear and so black.
    const int row = y % 2 == 0 ? 0xCC : 0x33;
    return ((row >> (7 - x % 8)) & 1) ? 4 : 0;
}

// The chart for bars showing days 1 to 10 of `table`, in drawing order. The
// dates are stroked, so their box may hold brown anywhere; the slanted edges
// of each bar's side and top may be magenta anywhere between front and back.
FrameExpectation ExpectedChart(const DayTable& table) {
    FrameExpectation expected(0);
    expected.OutlineExactly(0, 20, 639, 199, 4);
    expected.OutlineExactly(1, 21, 638, 198, 4);
    expected.FillExactly(0, 0, 639, 19, 9);
    expected.DefaultFontText(4, 2, "DUVO Reader!  Version 2.0", 14);
    expected.DefaultFontText(4, 10, kRecordCopyrightLine, 14);
    for (int bar = 0; bar < kChartBars; ++bar) {
        const int x = 50 * bar;
        const DayRecord& record = table.Day(bar + 1);
        // The box is 62 pixels wide but bars stand 50 apart, so a date may run into the next bar's
        // space.
        expected.AlsoAllow(x + 14, 22, x + 75, 34, 6);
        expected.DefaultFontText(x + 15, 35, ActivityValueText(record.percentActivity), 5);

        // The base is row 196. Height 1 gives top 196, a single row; height 0 gives 197, one row
        // below the base; height -3 gives 200, already off the screen.
        const int top = 197 - ActivityBarHeight_px(record.percentActivity);
        // Heights of 0 and below put the top under the base, so the two rows are sorted before
        // use.
        const int high = std::min(top, 196), low = std::max(top, 196);
        // The rows are clamped to the screen: height 4915 puts the top at -4718, and the fill then
        // starts at row 0.
        for (int y = std::max(high + 1, 0); y <= std::min(low - 1, 199); ++y)
            for (int column = x + 11; column <= x + 39; ++column)
                expected.FillExactly(column, y, column, y, InterleaveColour(column, y));
        expected.OutlineExactly(x + 10, high, x + 40, low, 5);
        expected.AlsoAllow(x + 10, high - 6, x + 48, high - 1, 5);
        expected.AlsoAllow(x + 41, high - 6, x + 48, low, 5);
        // The back edges are the front ones moved 8 right and 6 up. They run straight, so unlike
        // the slanted edges they can be demanded pixel by pixel.
        expected.FillExactly(x + 18, high - 6, x + 48, high - 6, 5);
        expected.FillExactly(x + 48, high - 6, x + 48, low - 6, 5);
    }
    expected.DefaultFontText(4, 190, "[Enter] Exits", 14);
    return expected;
}

// Queues Enter before drawing, because the chart waits for it inside this constructor. frontEnd
// must stay declared ahead of platform, which is built from it.
struct ChartRun {
    HeadlessFrontEnd frontEnd;
    PcPlatform platform{frontEnd};

    ChartRun(const DayTable& table, int startDay, int dayCount) {
        frontEnd.QueueText("\n");
        RegisterGraphicsResources(platform.graphics, platform.console);
        ShowActivityChart(platform, GraphicsSelection{}, table, startDay, dayCount);
    }
    // Needs at least one captured frame; front() on an empty list is undefined.
    const PcDisplay& Shown() const { return frontEnd.Frames().front(); }
};

// Includes bars of height 0 (a two-row outline), 1 (one row), 150 (100 %),
// one hanging below the base (negative) and ones reaching or leaving the top
// of the screen, which the kernel clips.
TEST(ActivityChart, FrameBandBarsAndTextsSweptPixelByPixel) {
    using Activities = std::array<std::int16_t, kChartBars>;
    for (const Activities& activities : {
             Activities{455, 10, 0, 1000, 5, 4, 9, -20, 1316, 1317},
             Activities{32767, -32768, 1, -1, 200, 3, 600, -9, 150, 32767},
         }) {
        SCOPED_TRACE("first activity " + std::to_string(activities[0]));
        const DayTable table = ChartTable(activities);
        ChartRun run(table, 1, 10);
        // Fatal on purpose, since Shown() reads the first frame.
        ASSERT_EQ(run.frontEnd.Frames().size(), 1u);
        ASSERT_EQ(run.Shown().mode, DisplayMode::Graphics);
        EXPECT_TRUE(ExpectedChart(table).Matches(run.Shown()));

        // Each date not hidden behind a tall bar shows brown strokes.
        for (int bar = 0; bar < kChartBars; ++bar) {
            // At height 150 the top's back edge lies on row 197 - 150 - 6 = 41, below the date
            // rows 22 to 34, so the date must still be visible.
            if (ActivityBarHeight_px(activities[static_cast<std::size_t>(bar)]) > 150) continue;
            int brown = 0;
            for (int y = 22; y <= 34; ++y)
                for (int x = 50 * bar + 14; x <= 50 * bar + 75; ++x) brown += run.Shown().Pixel(x, y) == 6;
            EXPECT_GT(brown, 10) << "date of bar " << bar + 1;
        }
    }
}

TEST(ActivityChart, DrawsTheDatesAndValuesOfTenDaysFromTheStart) {
    const DayTable table = ChartTable({455, 10, 0, 1000, 5, 4, 9, -20, 1316, 1317});
    ChartRun run(table, 24, 25);

    std::vector<DrawnText> expected = {
        {4, 2, 0, 1, 14, "DUVO Reader!  Version 2.0"},
        {4, 10, 0, 1, 14, kRecordCopyrightLine},
    };
    const std::array<const char*, kChartBars> dates = {"03/24/93", "03/25/93", "03/01/93", "03/02/93", "03/03/93",
                                                       "03/04/93", "03/05/93", "03/06/93", "03/07/93", "03/08/93"};
    // The days run 24, 25, 1 to 8, so the first activity given, 455, appears under the third bar.
    const std::array<const char*, kChartBars> values = {"24.0", "25.0", "45.5", "1.0", "0.0",
                                                        "100.0", "0.5", "0.4", "0.9", "-2.0"};
    for (int bar = 0; bar < kChartBars; ++bar) {
        // The lists are compared in order, so each bar must draw its date before its value.
        expected.push_back({50 * bar + 15, 25, 2, 3, 6, dates[static_cast<std::size_t>(bar)]});
        expected.push_back({50 * bar + 15, 35, 0, 1, 5, values[static_cast<std::size_t>(bar)]});
    }
    expected.push_back({4, 190, 0, 1, 14, "[Enter] Exits"});

    // A copy, because the colours are reduced before comparing: 62 modulo 16 is 14.
    std::vector<DrawnText> drawn = run.Shown().drawnTexts;
    for (DrawnText& text : drawn) text.color %= 16;  // EGA code 62 is yellow
    EXPECT_EQ(drawn, expected);
}

}  // namespace
}  // namespace duvo
