// The two yardsticks of the terminal rows must be right for the comparison to
// mean anything: the floor counts what it claims, and both it and the
// ncurses anchor really show the pictures they are credited with.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "bench/curses_painter.h"
#include "bench/screen_check.h"
#include "bench/wire_floor.h"

namespace duvo::bench {
namespace {

// Light grey on black everywhere, as a cleared PC screen.
TerminalGrid BlankGrid() {
    TerminalGrid grid;
    grid.fill(TerminalCell{U' ', 7, 0});
    return grid;
}

// Yellow (1110) on blue (0001): every colour bit differs from the other.
void Write(TerminalGrid& grid, int column, int row, std::u32string_view text, std::uint8_t foreground = 14,
           std::uint8_t background = 1) {
    for (char32_t glyph : text) CellAt(grid, column++, row) = TerminalCell{glyph, foreground, background};
}

struct Frame {
    const char* name;
    TerminalGrid cells;
    int cursorColumn;
    int cursorRow;
};

// A first paint, then changes of text, colour, box glyphs, the last column
// and the bottom-right cell, then nothing.
std::vector<Frame> Stream() {
    TerminalGrid first = BlankGrid();
    Write(first, 0, 0, U"DUVO Reader!");
    Write(first, 10, 7, U"300  bps -->", 5, 0);
    TerminalGrid second = first;
    Write(second, 23, 7, U"12");
    Write(second, 78, 3, U"\u2502\u2580", 12, 4);
    Write(second, 79, 24, U"X", 15, 2);
    TerminalGrid third = second;
    Write(third, 0, 0, U"DUVO", 10, 1);
    // Mostly magenta: cheaper as a clear in magenta than as changes.
    TerminalGrid magenta;
    magenta.fill(TerminalCell{U' ', 7, 5});
    Write(magenta, 2, 2, U"Chart", 15, 0);
    return {{"first paint", first, 0, 24},
            {"changes", second, 5, 24},
            {"colour only", third, 5, 24},
            {"nothing", third, 5, 24},
            {"a clear in magenta", magenta, 7, 2}};
}

TEST(WirePainters, FloorAndAnchorShowEveryPictureOfAStream) {
    for (const bool trueColour : {false, true}) {
        test::VtermScreen floorScreen;
        test::VtermScreen cursesScreen;
        FloorPainter floor(trueColour ? ColourMode::TrueColour : ColourMode::Ansi16);
        CursesPainter curses(trueColour);
        for (const Frame& frame : Stream()) {
            floorScreen.Feed(floor.Paint(frame.cells, frame.cursorColumn, frame.cursorRow));
            cursesScreen.Feed(curses.Paint(frame.cells, frame.cursorColumn, frame.cursorRow));
            EXPECT_EQ(PictureDifference(floorScreen, frame.cells, frame.cursorColumn, frame.cursorRow), "")
                << "floor, " << frame.name << (trueColour ? ", 24-bit" : "");
            EXPECT_EQ(PictureDifference(cursesScreen, frame.cells, frame.cursorColumn, frame.cursorRow), "")
                << "ncurses, " << frame.name << (trueColour ? ", 24-bit" : "");
        }
    }
}

TEST(WirePainters, FloorCountsTheLeastMoveTheColoursAndTheGlyphsOfEachRun) {
    const TerminalGrid blank = BlankGrid();
    struct Case {
        const char* name;
        TerminalGrid after;
        std::string expected;
    };
    TerminalGrid oneCell = blank;
    Write(oneCell, 10, 4, U"A");
    TerminalGrid twoRuns = blank;
    Write(twoRuns, 10, 4, U"AB");
    Write(twoRuns, 20, 4, U"\u2502");  // three bytes of UTF-8
    TerminalGrid blankForeground = blank;
    CellAt(blankForeground, 3, 3).foreground = 12;  // a blank looks the same in any foreground
    TerminalGrid lastColumn = blank;
    Write(lastColumn, 79, 2, U"Z");
    TerminalGrid repeated = blank;
    Write(repeated, 0, 23, U"\u2550\u2550\u2550\u2550\u2550\u2550");
    TerminalGrid nextRow = blank;
    Write(nextRow, 10, 4, U"A");
    Write(nextRow, 0, 5, U"B");
    Write(nextRow, 8, 5, U"C", 14, 0);
    const Case cases[] = {
        {"nothing changed", blank, ""},
        {"one cell", oneCell, "\x1b[5;11H\x1b[93;44mA\x1b[25H"},
        {"two runs on a row", twoRuns, "\x1b[5;11H\x1b[93;44mAB\x1b[8C\u2502\x1b[25H"},
        {"a blank's foreground", blankForeground, ""},
        {"the last column, then a move", lastColumn, "\x1b[3;80H\x1b[93;44mZ\x1b[25H"},
        {"a run of one glyph: up one row, REP, then CR LF", repeated, "\x1b[A\x1b[93;44m\u2550\x1b[5b\r\n"},
        {"the next row's start by CR LF", nextRow, "\x1b[5;11H\x1b[93;44mA\r\nB\x1b[7C\x1b[40mC\x1b[25H"},
    };
    for (const Case& c : cases) {
        FloorPainter floor;
        floor.Paint(blank, 0, 24);
        EXPECT_EQ(floor.Paint(c.after, 0, 24), c.expected) << c.name;
    }
}

TEST(WirePainters, FirstPaintsStartWithTheirClearAndUnchangedPicturesCostNothing) {
    const TerminalGrid blank = BlankGrid();
    FloorPainter floor;
    CursesPainter curses;
    EXPECT_TRUE(floor.Paint(blank, 0, 0).starts_with("\x1b[0;40m\x1b[2J"));
    TerminalGrid blue;
    blue.fill(TerminalCell{U' ', 7, 1});
    CellAt(blue, 0, 0) = TerminalCell{U'A', 14, 0};
    EXPECT_EQ(FloorPainter().Paint(blue, 1, 0), "\x1b[0;44m\x1b[2J\x1b[H\x1b[93;40mA");
    EXPECT_TRUE(curses.Paint(blank, 0, 0).starts_with("\x1b[H\x1b[2J"));
    EXPECT_EQ(floor.Paint(blank, 0, 0), "");
    EXPECT_EQ(curses.Paint(blank, 0, 0), "");
}

}  // namespace
}  // namespace duvo::bench
