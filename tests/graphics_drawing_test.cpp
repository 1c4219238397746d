// The kernel's state, rectangles, flood fills, fill patterns and 3-D bars,
// checked by sweeping every pixel of the frame.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/graphics/frame_painter.h"
#include "platform/graphics/graphics_kernel.h"
#include "platform/headless/headless_front_end.h"
#include "platform/pc_platform.h"
#include "platform/program_halt.h"
#include "platform/host/snapshot.h"
#include "tests/support/frame_expectation.h"

namespace duvo {
namespace {

using test::FrameExpectation;

// Each test here drives the graphics code and then compares the whole frame with a
// FrameExpectation worked out separately. The fixture registers the resources and starts graphics
// mode, and tests that loop over cases call InitGraph again to get back a black screen and the
// default styles. Tests that need graphics off or unregistered resources build a platform per case
// instead. InterleaveBit, ReachableRegion and ExpectedBar compute expected pixels without calling
// the kernel, so a shared mistake is unlikely to hide. The last test goes below the kernel and
// calls FramePainter directly.
class GraphicsDrawing : public ::testing::Test {
protected:
    // Registration has to come before InitGraph, which otherwise reports kGraphicsDriverNotFound.
    // The ASSERT ends the test here, so a failed start does not show up later as a wrong picture.
    void SetUp() override {
        RegisterGraphicsResources(graphics, pc.console);
        int driver = kEgaDriver, mode = kEgaLowMode;
        graphics.InitGraph(driver, mode, "");
        ASSERT_EQ(graphics.GraphResult(), kGraphicsOk);
    }

    // Members are initialised in the order they are declared: pc is built from frontEnd, and
    // graphics refers into pc. Reordering them would use an object before its construction.
    HeadlessFrontEnd frontEnd;
    PcPlatform pc{frontEnd};
    GraphicsKernel& graphics = pc.graphics;
};

// The interleave pattern as the PC draws it: rows alternately 11001100 and
// 00110011 from the screen's left edge, so a pixel is set when x % 4 < 2 on
// even rows and x % 4 >= 2 on odd ones.
bool InterleaveBit(int x, int y) { return (x % 4 < 2) == (y % 2 == 0); }

// The bounds are inclusive, and clear bits are expected as 0 rather than left as they were. The
// bit depends on the screen position, not on left and top: a region starting at (11, 130) begins
// with a clear pixel, because 11 % 4 is 3 on an even row. Callers keep x non-negative, since -1 %
// 4 is -1 in C++ and would count as set.
void ExpectInterleave(FrameExpectation& expected, int left, int top, int right, int bottom, int colour) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) expected.FillExactly(x, y, x, y, InterleaveBit(x, y) ? colour : 0);
}

// The first half changes everything InitGraph has to reset: colour, fill style, text style, pixels
// and the list of drawn texts. Without that, a second InitGraph that reset nothing would still
// pass.
TEST_F(GraphicsDrawing, InitGraphStartsABlackScreenWithTheDefaultStyles) {
    // This cell is written to the text screen before graphics is used and read again after
    // CloseGraph, to show that drawing leaves the text screen's contents alone.
    pc.display.Cell(3, 4) = TextCell{'Q', 0x1E};
    graphics.SetColor(4);
    graphics.SetFillStyle(FillPattern::Interleave, 2);
    graphics.SetTextStyle(FontNumber::Triplex, kHorizontalText, 4);
    graphics.Rectangle(5, 5, 50, 50);
    graphics.OutTextXY(0, 0, "x");
    int driver = kEgaDriver, mode = kEgaLowMode;
    graphics.InitGraph(driver, mode, "");
    EXPECT_EQ(pc.display.mode, DisplayMode::Graphics);
    EXPECT_TRUE(pc.display.drawnTexts.empty());
    EXPECT_TRUE(FrameExpectation(0).Matches(pc.display));

    // Colour 15, a solid fill in 15, the default font at size 1.
    graphics.Rectangle(10, 10, 20, 20);
    // The outline is drawn in the default colour and the fill stops at 15, so outline and
    // surroundings merge into one white area. Only 11 to 19 inside the rectangle stays black,
    // which is why the expectation starts from 15. The fill would leak into the inside if the
    // default drawing colour were not 15.
    graphics.FloodFill(0, 0, 15);
    graphics.OutTextXY(12, 12, "A");
    FrameExpectation expected(15);
    expected.FillExactly(11, 11, 19, 19, 0);
    expected.DefaultFontText(12, 12, "A", 15);
    EXPECT_TRUE(expected.Matches(pc.display));
    ASSERT_EQ(pc.display.drawnTexts.size(), 1u);
    // The values are x, y, font number, size, colour and text, so 0, 1 and 15 here are the default
    // font, size and colour.
    EXPECT_EQ(pc.display.drawnTexts[0], (DrawnText{12, 12, 0, 1, 15, "A"}));

    graphics.CloseGraph();
    EXPECT_EQ(pc.display.mode, DisplayMode::Text);
    EXPECT_EQ(pc.display.Cell(3, 4), (TextCell{'Q', 0x1E}));
    // The registrations outlive CloseGraph.
    graphics.InitGraph(driver, mode, "");
    EXPECT_EQ(graphics.GraphResult(), kGraphicsOk);
    EXPECT_EQ(pc.display.mode, DisplayMode::Graphics);
}

TEST(GraphicsInit, RefusesWhatTheDriverDoesNotOfferAndGraphResultReportsItOnce) {
    struct Case {
        const char* name;
        bool registered;
        int driver;
        int mode;
        int result;
    };
    for (const auto& [name, registered, driver, mode, result] : {
             Case{"not registered", false, kEgaDriver, kEgaLowMode, kGraphicsDriverNotFound},
             Case{"another driver", true, 9, kEgaLowMode, kGraphicsNotDetected},
             Case{"autodetect", true, 0, kEgaLowMode, kGraphicsNotDetected},
             Case{"the 350-line mode", true, kEgaDriver, 1, kGraphicsInvalidMode},
             Case{"a negative mode", true, kEgaDriver, -1, kGraphicsInvalidMode},
         }) {
        // A new platform for each case keeps an error or a registration from carrying over into
        // the next one.
        HeadlessFrontEnd frontEnd;
        PcPlatform pc{frontEnd};
        if (registered) RegisterGraphicsResources(pc.graphics, pc.console);
        int driverSelection = driver, modeSelection = mode;
        pc.graphics.InitGraph(driverSelection, modeSelection, "C:\\GRAPHICS");
        EXPECT_EQ(pc.graphics.GraphResult(), result) << name;
        // Reading the result clears it, so the second call reports kGraphicsOk even though
        // InitGraph failed. A caller that needs the code twice has to keep it.
        EXPECT_EQ(pc.graphics.GraphResult(), kGraphicsOk) << name;
        EXPECT_EQ(pc.display.mode, DisplayMode::Text) << name;
    }
}

TEST(GraphicsInit, DrawingWhileGraphicsIsOffStopsTheProgramWithAConsoleLine) {
    const std::pair<const char*, std::function<void(GraphicsKernel&)>> calls[] = {
        {"Rectangle", [](GraphicsKernel& g) { g.Rectangle(0, 0, 10, 10); }},
        {"FloodFill", [](GraphicsKernel& g) { g.FloodFill(5, 5, 4); }},
        {"OutTextXY", [](GraphicsKernel& g) { g.OutTextXY(0, 0, "A"); }},
        {"Bar3D", [](GraphicsKernel& g) { g.Bar3D(0, 0, 10, 10, 8, Bar3DTop::Drawn); }},
    };
    // Graphics is off in two ways, before any InitGraph and after CloseGraph, and both must stop
    // the program alike.
    for (const bool afterCloseGraph : {false, true}) {
        for (const auto& [name, call] : calls) {
            HeadlessFrontEnd frontEnd;
            PcPlatform pc{frontEnd};
            RegisterGraphicsResources(pc.graphics, pc.console);
            if (afterCloseGraph) {
                int driver = kEgaDriver, mode = kEgaLowMode;
                pc.graphics.InitGraph(driver, mode, "");
                pc.graphics.CloseGraph();
            }
            // The value -1 stands for "did not halt": if the call returns normally, the check for
            // exit code 1 fails.
            int exitCode = -1;
            try {
                call(pc.graphics);
            } catch (const ProgramHalt& halt) {
                exitCode = halt.exitCode;
                // The message goes to the console, so the halt itself carries no text.
                EXPECT_TRUE(halt.report.empty()) << name;
            }
            EXPECT_EQ(exitCode, 1) << name;
            ASSERT_FALSE(frontEnd.Frames().empty()) << name << ": the line was never presented";
            const auto rows = TextRows(frontEnd.Frames().back());
            // Only the 56 characters of the message are compared, so whatever follows them in the
            // row does not matter.
            EXPECT_EQ(rows[0].substr(0, 56), "Graphics Error: Graphics not initialized (use InitGraph)") << name;
            EXPECT_EQ(frontEnd.Frames().back().cursorRow, 1) << name << ": the line must end";
        }
    }
}

TEST_F(GraphicsDrawing, RectangleOutlinesAnyCornerOrderAndClipsAtTheEdges) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
    };
    // Cases that reach past the screen keep only the lines that cross it. For "over two edges"
    // that is x = 600 down from row 180 and y = 180 right from column 600; "round the screen" lies
    // one pixel outside on all four sides and leaves the frame black.
    for (const auto& [name, x1, y1, x2, y2] : {
             Case{"in order", 100, 50, 200, 150},
             Case{"reversed", 200, 150, 100, 50},
             Case{"mixed", 100, 150, 200, 50},
             Case{"one pixel", 7, 9, 7, 9},
             Case{"the screen's edge", 0, 0, 639, 199},
             Case{"over two edges", 600, 180, 700, 250},
             Case{"round the screen", -1, -1, 640, 200},
             Case{"extreme x", INT_MIN, 10, INT_MAX, 20},
             Case{"extreme corners", INT_MAX, INT_MAX, INT_MIN, INT_MIN},
         }) {
        int driver = kEgaDriver, mode = kEgaLowMode;
        graphics.InitGraph(driver, mode, "");
        // The colour counts modulo 16: 4 + 16 * 3 is 52, which draws as 4.
        graphics.SetColor(4 + 16 * 3);
        graphics.Rectangle(x1, y1, x2, y2);
        FrameExpectation expected(0);
        expected.OutlineExactly(x1, y1, x2, y2, 4);
        EXPECT_TRUE(expected.Matches(pc.display)) << name;
    }
}

// The outer frame spans the full width at row 20, so a fill seeded at row 1 has no way round it
// and covers rows 0 to 19 only. Colour 57 is painted as 57 - 48 = 9.
TEST_F(GraphicsDrawing, FloodFillFillsTheChartsBandAboveItsDoubleFrame) {
    graphics.SetColor(4);
    graphics.SetFillStyle(FillPattern::Solid, 57);
    graphics.Rectangle(0, 20, 639, 199);
    graphics.Rectangle(1, 21, 638, 198);
    graphics.FloodFill(100, 1, 4);
    FrameExpectation expected(0);
    expected.FillExactly(0, 0, 639, 19, 9);
    expected.OutlineExactly(0, 20, 639, 199, 4);
    expected.OutlineExactly(1, 21, 638, 198, 4);
    EXPECT_TRUE(expected.Matches(pc.display));
}

TEST_F(GraphicsDrawing, FloodFillStopsAtTheBorderAndFillsOverOtherColours) {
    graphics.SetColor(4);
    graphics.Rectangle(100, 50, 200, 150);
    graphics.Rectangle(140, 90, 160, 110);  // an island of border colour
    graphics.SetColor(2);
    // Only the border colour stops a fill, so this outline in colour 2 is painted over and does
    // not appear in the expectation.
    graphics.Rectangle(120, 70, 125, 75);   // another colour inside
    graphics.SetFillStyle(FillPattern::Solid, 14);
    // The border colour is also taken modulo 16: 20 matches the outlines drawn in 4.
    graphics.FloodFill(101, 51, 4 + 16);
    FrameExpectation expected(0);
    expected.FillExactly(101, 51, 199, 149, 14);
    expected.OutlineExactly(100, 50, 200, 150, 4);
    expected.OutlineExactly(140, 90, 160, 110, 4);
    // The inside of the island cannot be reached from the seed, so it is set back to black after
    // the larger fill. Later FillExactly calls override earlier ones, which makes their order
    // matter.
    expected.FillExactly(141, 91, 159, 109, 0);
    EXPECT_TRUE(expected.Matches(pc.display));
}

TEST_F(GraphicsDrawing, FloodFillDoesNotSlipThroughADiagonalBorder) {
    // The top of a 3-D bar is closed only by slanted lines, whose pixels touch
    // at their corners.
    graphics.SetColor(4);
    // With depth 8 the top face lies between the front edge at row 129 and the back edge at row
    // 123, and the seed (25, 126) is in the middle of it. A fill that also stepped diagonally
    // would escape between the corner-touching pixels of the slanted sides.
    graphics.Bar3D(10, 129, 40, 196, 8, Bar3DTop::Drawn);
    graphics.SetFillStyle(FillPattern::Solid, 14);
    graphics.FloodFill(25, 126, 4);
    int filled = 0;
    for (int y = 0; y < kFrameHeight_px; ++y)
        for (int x = 0; x < kFrameWidth_px; ++x) {
            if (pc.display.Pixel(x, y) != 14) continue;
            ++filled;
            EXPECT_TRUE(x > 10 && x < 48 && y > 123 && y < 129) << "filled outside the top at " << x << ", " << y;
        }
    // The loop above would also pass if nothing were painted. Five rows of 28 or 29 pixels lie
    // inside the top, 143 in all, so 100 is a loose lower limit.
    EXPECT_GT(filled, 100);
}

TEST_F(GraphicsDrawing, FloodFillFromTheBorderColourOrOffTheScreenDoesNothing) {
    graphics.SetColor(4);
    graphics.Rectangle(100, 50, 200, 150);
    const auto before = pc.display.frame;
    // The first two seeds lie on the outline itself, a corner and the bottom edge; the others are
    // off the screen, four of them by a single pixel. The fill style is still the default white,
    // so any pixel painted would differ from the saved frame.
    for (const auto& [x, y] : {std::pair{100, 50}, std::pair{150, 150}, std::pair{-1, 10}, std::pair{640, 10},
                               std::pair{10, -1}, std::pair{10, 200}, std::pair{INT_MIN, INT_MAX}}) {
        graphics.FloodFill(x, y, 4);
        EXPECT_EQ(pc.display.frame, before) << x << ", " << y;
    }
}

TEST_F(GraphicsDrawing, APatternFloodFillInTheBorderColourStillFillsTheWholeRegion) {
    // The pattern paints half the pixels in the border colour; they must not
    // stop the fill as if they were the border.
    graphics.SetColor(4);
    graphics.Rectangle(100, 50, 200, 150);
    graphics.SetFillStyle(FillPattern::Interleave, 4);
    graphics.FloodFill(150, 100, 4);
    FrameExpectation expected(0);
    expected.OutlineExactly(100, 50, 200, 150, 4);
    ExpectInterleave(expected, 101, 51, 199, 149, 4);
    EXPECT_TRUE(expected.Matches(pc.display));
}

TEST_F(GraphicsDrawing, FillPatternsAreAnchoredToTheScreen) {
    // Whole-screen fills, each over a white screen: also shows a region this
    // large needs no deep recursion.
    graphics.FloodFill(0, 0, 4);
    // No pixel has the border colour 4, so each fill covers the whole screen. It is made white
    // again before each pattern, so the interleave's clear bits and the empty pattern are seen to
    // paint black rather than leave the old colour. Empty ignores its colour 7, and 12 + 16 is
    // painted as 12.
    for (const auto& [pattern, colour] : {std::pair{FillPattern::Interleave, 12 + 16}, std::pair{FillPattern::Empty, 7},
                                          std::pair{FillPattern::Solid, 7}}) {
        graphics.SetFillStyle(FillPattern::Solid, 15);
        graphics.FloodFill(0, 0, 4);
        graphics.SetFillStyle(pattern, colour);
        graphics.FloodFill(639, 199, 4);
        FrameExpectation expected(pattern == FillPattern::Solid ? 7 : 0);
        if (pattern == FillPattern::Interleave) ExpectInterleave(expected, 0, 0, 639, 199, 12);
        EXPECT_TRUE(expected.Matches(pc.display)) << static_cast<int>(pattern);
    }
}

// The region a flood fill must paint, found the slow and obvious way: every
// pixel reachable from the seed through up, down, left and right steps over
// pixels not in the border colour.
std::vector<bool> ReachableRegion(const PcDisplay& display, int seedX, int seedY, std::uint8_t border) {
    // One flag for each pixel, row by row, indexed y * kFrameWidth_px + x like the frame. A seed
    // in the border colour or off the screen leaves all of them false.
    std::vector<bool> region(static_cast<std::size_t>(kFrameWidth_px) * kFrameHeight_px, false);
    std::vector<std::pair<int, int>> queue;
    const auto visit = [&](int x, int y) {
        // For a position off the screen this index is meaningless, but the bounds are tested first
        // in the next line and || stops before region[i] is read.
        const auto i = static_cast<std::size_t>(y * kFrameWidth_px + x);
        if (x < 0 || x >= kFrameWidth_px || y < 0 || y >= kFrameHeight_px || region[i]) return;
        if (display.Pixel(x, y) == border) return;
        // Marking a pixel when it is queued, not when it is taken out, keeps it from being queued
        // again by another neighbour.
        region[i] = true;
        queue.emplace_back(x, y);
    };
    visit(seedX, seedY);
    // The loop goes by index because visit appends to the queue while it is being read. The pair
    // is copied out for the same reason: a reference into the vector could dangle once it grows.
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const auto [x, y] = queue[next];
        visit(x - 1, y);
        visit(x + 1, y);
        visit(x, y - 1);
        visit(x, y + 1);
    }
    return region;
}

TEST_F(GraphicsDrawing, FloodFillPaintsExactlyTheRegionReachableFromTheSeed) {
    // Frames of random speckle in the border colour and two others, dense
    // enough to leave one large tangled region, concave on every side with
    // long dead ends, among many small ones. The seeds are in the large
    // region, in corners, on the edges and inside, with fills that paint
    // the border colour and black.
    struct Case {
        const char* name;
        int density_percent;
        FillPattern pattern;
        int colour;
        int seedX;
        int seedY;
    };
    // A fixed seed gives the same frames on every run. The state carries on from one case to the
    // next, so adding or reordering cases changes the frames of those that follow.
    std::uint32_t random = 12345;
    // The state wraps modulo 2^32, as unsigned arithmetic does. The result is taken from the upper
    // bits because the low bits of such a generator repeat after a short period.
    const auto next = [&random] { return random = random * 1103515245u + 12345u, (random >> 16) & 0x7FFF; };
    for (const auto& [name, density, pattern, colour, seedX, seedY] : {
             Case{"solid fill in the border colour, top-left corner", 33, FillPattern::Solid, 4, 0, 0},
             Case{"interleave in the border colour, bottom-right corner", 36, FillPattern::Interleave, 4, 639, 199},
             Case{"interleave in black, left edge", 34, FillPattern::Interleave, 0, 0, 120},
             Case{"empty fill, top edge", 30, FillPattern::Empty, 9, 320, 0},
             Case{"solid in another colour, middle", 37, FillPattern::Solid, 2, 320, 100},
             Case{"sparse speckle, right edge", 10, FillPattern::Interleave, 4, 639, 57},
         }) {
        int driver = kEgaDriver, mode = kEgaLowMode;
        graphics.InitGraph(driver, mode, "");
        for (int y = 0; y < kFrameHeight_px; ++y)
            for (int x = 0; x < kFrameWidth_px; ++x) {
                const auto roll = static_cast<int>(next() % 100);
                // The density is tested first, and the remaining rolls split between 2 and black.
                // With density 33, rolls 0 to 32 give the border colour, 33 gives 2 and 34 gives
                // 0.
                pc.display.Pixel(x, y) = roll < density ? 4 : roll % 3 == 0 ? 2 : 0;
            }
        // The seed must not be in the border colour, or the region would be empty. The saved frame
        // and the region are both taken after this change and before the fill, because
        // ReachableRegion reads the live display.
        pc.display.Pixel(seedX, seedY) = 2;
        const auto before = pc.display.frame;
        const std::vector<bool> region = ReachableRegion(pc.display, seedX, seedY, 4);
        graphics.SetFillStyle(pattern, colour);
        graphics.FloodFill(seedX, seedY, 4);
        int wrong = 0, painted = 0;
        for (int y = 0; y < kFrameHeight_px; ++y)
            for (int x = 0; x < kFrameWidth_px; ++x) {
                const auto i = static_cast<std::size_t>(y * kFrameWidth_px + x);
                const int fillColour = pattern == FillPattern::Empty                               ? 0
                                       : pattern == FillPattern::Interleave && !InterleaveBit(x, y) ? 0
                                                                                                    : colour;
                // Pixels outside the region must keep their earlier colour, so painting too much
                // is caught as well as painting too little.
                const int expected = region[i] ? fillColour : before[i];
                painted += region[i] ? 1 : 0;
                // Each mismatch is counted but only the first three are reported, so a badly wrong
                // fill does not flood the log.
                if (pc.display.Pixel(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << name << ": pixel " << x << ", " << y << " is " << int{pc.display.Pixel(x, y)}
                                  << ", not " << expected;
            }
        EXPECT_EQ(wrong, 0) << name;
        EXPECT_GT(painted, 50000) << name << ": the seed is not in the large region";
    }
}

// What Bar3D with depth 8 should draw: the fill one pixel in, the front
// outline, and slanted lines 8 right and 6 up from three corners, with the
// back edges. Bresenham steps a slanted line up by these rows at each of its
// 9 pixels; ties (at 1.5 and 4.5) stay nearer the start.
constexpr int kRiseAtStep[9] = {0, 1, 1, 2, 3, 4, 4, 5, 6};

// Expects left <= right and top <= bottom. For 10, 129, 40, 196 the fill covers (11, 130) to (39,
// 195), the slanted lines end at (48, 190), (48, 123) and (18, 123), and the back edges join those
// ends. A bar one or two rows high gets no fill because the row range is then empty. The clamping
// to 0 and 199 skips rows off the screen.
FrameExpectation ExpectedBar(int left, int top, int right, int bottom, int outline, int fill) {
    FrameExpectation expected(0);
    ExpectInterleave(expected, left + 1, std::max(top + 1, 0), right - 1, std::min(bottom - 1, 199), fill);
    expected.OutlineExactly(left, top, right, bottom, outline);
    for (const auto& [x, y] : {std::pair{right, bottom}, std::pair{right, top}, std::pair{left, top}})
        for (int step = 0; step < 9; ++step)
            expected.FillExactly(x + step, y - kRiseAtStep[step], x + step, y - kRiseAtStep[step], outline);
    expected.FillExactly(right + 8, top - 6, right + 8, bottom - 6, outline);
    expected.FillExactly(left + 8, top - 6, right + 8, top - 6, outline);
    return expected;
}

TEST_F(GraphicsDrawing, Bar3DDrawsTheChartsBars) {
    struct Case {
        const char* name;
        int top;
        int bottom;
    };
    for (const auto& [name, top, bottom] : {
             Case{"height 68 (45.5 %)", 129, 196},
             Case{"height 1: one row", 196, 196},
             Case{"height 0: top below bottom, two rows, no fill", 197, 196},
             Case{"top far above the screen", -500, 196},
         }) {
        int driver = kEgaDriver, mode = kEgaLowMode;
        graphics.InitGraph(driver, mode, "");
        graphics.SetColor(5);
        graphics.SetFillStyle(FillPattern::Interleave, 4);
        graphics.Bar3D(10, top, 40, bottom, 8, Bar3DTop::Drawn);
        // The third case passes a top below the bottom. The corners are sorted here because Bar3D
        // is expected to draw the same bar for either order.
        EXPECT_TRUE(ExpectedBar(10, std::min(top, bottom), 40, std::max(top, bottom), 5, 4).Matches(pc.display))
            << name;
    }
}

TEST_F(GraphicsDrawing, Bar3DWithoutTopLeavesTheTopOpen) {
    graphics.SetColor(5);
    graphics.SetFillStyle(FillPattern::Solid, 4);
    // The corners are given in reverse, so this also checks the sorting. Without the top, the two
    // upper slanted lines and the back top edge at row 123 are gone, while the lower slanted line
    // and the back edge at column 48 remain.
    graphics.Bar3D(40, 196, 10, 129, 8, Bar3DTop::Omitted);
    FrameExpectation expected(0);
    expected.FillExactly(11, 130, 39, 195, 4);
    expected.OutlineExactly(10, 129, 40, 196, 5);
    for (int step = 0; step < 9; ++step)
        expected.FillExactly(40 + step, 196 - kRiseAtStep[step], 40 + step, 196 - kRiseAtStep[step], 5);
    expected.FillExactly(48, 123, 48, 190, 5);
    EXPECT_TRUE(expected.Matches(pc.display));
}

TEST_F(GraphicsDrawing, ExtremeCoordinatesAreClippedWithoutOverflow) {
    graphics.SetFillStyle(FillPattern::Interleave, 4);
    // The two bars swap their corners and use the largest and smallest depth. Both paint the same
    // screen-anchored pattern, so the second leaves the first one's pixels as they were.
    graphics.Bar3D(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, Bar3DTop::Drawn);
    graphics.Bar3D(INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MIN, Bar3DTop::Drawn);
    graphics.SetTextStyle(FontNumber::Triplex, kHorizontalText, 10);
    graphics.OutTextXY(INT_MAX, INT_MIN, "WW");
    graphics.OutTextXY(INT_MIN, INT_MAX, "WW");
    graphics.SetTextStyle(FontNumber::Default, kHorizontalText, 10);
    graphics.OutTextXY(INT_MAX - 8, 0, "WW");
    // Only the two bars' inside reaches the screen.
    FrameExpectation expected(0);
    ExpectInterleave(expected, 0, 0, 639, 199, 4);
    EXPECT_TRUE(expected.Matches(pc.display));
}

// Lines far longer than 2^31 pixels, as the painter takes them (a text's pen
// or a bar's depth added to any int): the part on the screen keeps the
// line's slope, a tie going to the pixel nearer the start. Each line passes
// through the origin with slope 1/2 (or 2), so the expected pixels follow.
TEST(FramePainter, ALineLongerThan2To31PixelsKeepsItsSlope) {
    constexpr Coord k31 = Coord{1} << 31, k32 = Coord{1} << 32, k33 = Coord{1} << 33;
    struct Case {
        const char* name;
        Coord x0, y0, x1, y1;
        std::function<std::pair<int, int>(int)> pixel;  // the i-th pixel on the screen
        int count;
    };
    // Where the slope lands exactly between two pixels, the direction decides. At x = 5 the line
    // is at 2.5: coming from the left it takes row 2, which is 5 / 2, and from the right row 3,
    // which is (5 + 1) / 2. That is also why the second case has only 399 pixels: x = 399 would
    // fall on row 200, below the screen.
    const Case cases[] = {
        {"x major, from the left", -k32, -k31, k32, k31, [](int x) { return std::pair{x, x / 2}; }, 400},
        {"x major, from the right", k32, k31, -k32, -k31, [](int x) { return std::pair{x, (x + 1) / 2}; }, 399},
        {"y major, from the top", -k31, -k32, k31, k32, [](int y) { return std::pair{y / 2, y}; }, 200},
        {"beyond 2^33", -k33, -k32, k33, k32, [](int x) { return std::pair{x, x / 2}; }, 400},
    };
    for (const Case& c : cases) {
        PcDisplay display;
        FramePainter(display).Line(c.x0, c.y0, c.x1, c.y1, 15);
        FrameExpectation expected(0);
        for (int i = 0; i < c.count; ++i) {
            const auto [x, y] = c.pixel(i);
            expected.FillExactly(x, y, x, y, 15);
        }
        EXPECT_TRUE(expected.Matches(display)) << c.name;
    }
}

}  // namespace
}  // namespace duvo
