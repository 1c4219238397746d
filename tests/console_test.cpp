/*
 * Drives the text console against a display in memory and a headless front end that supplies
 * queued keys and keeps the frames it is shown. Output tests write, move or clear and then look at
 * cells and cursor; input tests queue keys first, because the reads take them from that queue. The
 * line editor and stop tests build a new display and console for each case, so that no text or
 * cursor position carries over.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/headless/headless_front_end.h"
#include "platform/program_halt.h"
#include "platform/host/snapshot.h"
#include "platform/text_console.h"

namespace duvo {
namespace {

class ConsoleTest : public ::testing::Test {
protected:
    // The console counts rows and columns from 1 and the display from 0. These three helpers
    // convert, so the tests can use console coordinates throughout.
    std::string Row(int row) const { return TextRows(display)[static_cast<std::size_t>(row - 1)]; }
    TextCell CellAt(int column, int row) const { return display.Cell(column - 1, row - 1); }
    std::pair<int, int> Cursor() const { return {display.cursorColumn + 1, display.cursorRow + 1}; }

    PcDisplay display;
    HeadlessFrontEnd frontEnd;
    // Declared last because it is built from the two members above.
    TextConsole console{display, frontEnd};
};

TEST_F(ConsoleTest, WritesInTheCurrentAttributeAndKeepsTheBackground) {
    console.SetTextColor(14);
    console.WriteText("Hi");
    EXPECT_EQ(CellAt(1, 1), (TextCell{'H', 0x0E}));
    EXPECT_EQ(CellAt(2, 1), (TextCell{'i', 0x0E}));
    // The next cell still has 0x07: setting a colour affects later writes, not what is on the
    // screen.
    EXPECT_EQ(CellAt(3, 1), (TextCell{' ', 0x07}));
    // The smallest int has no positive counterpart, so printing it by negating first would
    // overflow. It is written as a subtraction because 2147483648 does not fit an int.
    console.WriteInteger(-2147483647 - 1);
    EXPECT_EQ(Row(1).substr(0, 13), "Hi-2147483648");
}

TEST_F(ConsoleTest, WrapsAtTheWindowsLastColumnAndEndLineReturnsToItsLeft) {
    // Columns 10 to 14 hold five characters, so "fg" moves to row 6 and leaves the cursor at
    // column 12. The line end then goes to column 10, not to 1.
    console.SetWindow(10, 5, 14, 8);
    console.WriteText("abcdefg");
    EXPECT_EQ(Row(5).substr(9, 5), "abcde");
    EXPECT_EQ(Row(6).substr(9, 2), "fg");
    EXPECT_EQ(Cursor(), (std::pair{12, 6}));
    console.EndLine();
    EXPECT_EQ(Cursor(), (std::pair{10, 7}));
}

TEST_F(ConsoleTest, ScrollsTheWindowOnlyWithANewBlankLineInTheCurrentAttribute) {
    console.WriteText("outside");
    console.SetWindow(1, 2, 80, 3);
    console.SetTextColor(12);
    console.WriteText("first");
    console.EndLine();
    console.WriteText("second");
    console.EndLine();  // below the window's last row: scroll
    EXPECT_EQ(Row(1).substr(0, 7), "outside");
    EXPECT_EQ(Row(2).substr(0, 6), "second");
    EXPECT_EQ(Row(3), std::string(80, ' '));
    // Nothing was written to this cell after the scroll, so its colour 12 can only come from the
    // scroll itself.
    EXPECT_EQ(CellAt(80, 3).attribute, 0x0C);
    EXPECT_EQ(Cursor(), (std::pair{1, 3}));
}

TEST_F(ConsoleTest, WritingTheLastCellOfTheScreenScrollsIt) {
    console.WriteText("top");
    // The cursor moves on right after the write, and past the last cell that means a scroll, so Z
    // ends up on row 24.
    console.MoveCursor(80, 25);
    console.WriteText("Z");
    EXPECT_EQ(Row(24).back(), 'Z');
    EXPECT_EQ(Row(1).substr(0, 3), "   ");
}

TEST_F(ConsoleTest, IgnoresWindowsAndCursorMovesOutOfRange) {
    console.SetWindow(5, 5, 20, 10);
    // One window each with the right edge, the left edge and the bottom out of range, then one
    // with its columns and one with its rows swapped.
    struct Case { int x1, y1, x2, y2; } bad[] = {{1, 1, 81, 25}, {0, 1, 80, 25}, {1, 1, 80, 26}, {10, 1, 9, 25}, {1, 9, 80, 8}};
    for (const auto& c : bad) {
        console.SetWindow(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Cursor(), (std::pair{5, 5})) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    }
    // Positions count from the window's corner: (3, 2) in a window at (5, 5) is (7, 6) on the
    // screen.
    console.MoveCursor(3, 2);
    EXPECT_EQ(Cursor(), (std::pair{7, 6}));
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // The window is 16 by 6, so 17 and 7 are the first values outside. The extreme ints must be
    // refused before the window's offset is added, which could overflow.
    for (auto [column, row] : {std::pair{17, 1}, {1, 7}, {0, 1}, {1, 0}, {kMax, kMax}, {kMin, 1}, {1, kMin}}) {
        console.MoveCursor(column, row);
        EXPECT_EQ(Cursor(), (std::pair{7, 6})) << column << "," << row;
    }
}

TEST_F(ConsoleTest, ClearFillsOnlyTheWindowWithBlanksInTheAttribute) {
    // One character fewer than the 80 x 25 cells, as filling the last one would scroll the screen.
    console.WriteText(std::string(2000 - 1, 'x'));
    console.SetWindow(2, 2, 3, 3);
    console.SetTextColor(9);
    console.ClearWindow();
    EXPECT_EQ(CellAt(2, 2), (TextCell{' ', 0x09}));
    EXPECT_EQ(CellAt(3, 3), (TextCell{' ', 0x09}));
    EXPECT_EQ(CellAt(4, 3).character, 'x');
    EXPECT_EQ(CellAt(1, 2).character, 'x');
    EXPECT_EQ(Cursor(), (std::pair{2, 2}));
}

TEST_F(ConsoleTest, ClearInGraphicsModeFillsTheWindowsPixelsWithTheTextColour) {
    display.mode = DisplayMode::Graphics;
    console.SetWindow(2, 2, 79, 24);
    console.SetTextColor(1);
    console.ClearWindow();
    for (int y = 0; y < kFrameHeight_px; ++y)
        for (int x = 0; x < kFrameWidth_px; ++x) {
            // The window's 8-pixel cells span (2 - 1) * 8 = 8 to 79 * 8 - 1 = 631 across, and 8 to
            // 24 * 8 - 1 = 191 down.
            const bool inside = x >= 8 && x <= 631 && y >= 8 && y <= 191;
            ASSERT_EQ(display.Pixel(x, y), inside ? 1 : 0) << x << "," << y;
        }
    EXPECT_EQ(CellAt(2, 2), TextCell{});  // the text screen is not touched
}

// Two events take three reads: the console has to remember the scan code between calls and hand it
// out before the next key.
TEST_F(ConsoleTest, AKeyWithoutACharacterGivesZeroThenItsScanCode) {
    frontEnd.QueueKey(KeyEvent::Extended(71));
    frontEnd.QueueKey(KeyEvent::Character('q'));
    EXPECT_EQ(console.ReadKey(), 0);
    EXPECT_EQ(console.ReadKey(), 71);
    EXPECT_EQ(console.ReadKey(), 'q');
}

TEST_F(ConsoleTest, PresentsBeforeEveryBlockingRead) {
    frontEnd.QueueText("ab");
    console.WriteText("1");
    console.ReadKey();
    console.WriteText("2");
    console.ReadKey();
    ASSERT_EQ(frontEnd.Frames().size(), 2u);
    // The blank after the 1 shows that the frame was kept as it stood at the first read, before
    // the 2 was written.
    EXPECT_EQ(TextRows(frontEnd.Frames()[0])[0].substr(0, 2), "1 ");
    EXPECT_EQ(TextRows(frontEnd.Frames()[1])[0].substr(0, 2), "12");
}

TEST_F(ConsoleTest, LineEditorEchoesAndEdits) {
    struct Case {
        const char* name;
        std::vector<KeyEvent> keys;
        std::string line;
        std::string echo;
    };
    const auto text = [](std::string_view s) {
        std::vector<KeyEvent> keys;
        // Going through an unsigned byte keeps characters from 0x80 up from being widened as
        // negative numbers.
        for (char c : s) keys.push_back(KeyEvent::Character(static_cast<std::uint8_t>(c)));
        return keys;
    };
    const auto join = [](std::vector<KeyEvent> a, const std::vector<KeyEvent>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // In "\x1bok" the escape ends by itself, because o is not a hex digit; a letter from a to f
    // there would be read as part of it.
    const std::vector<Case> cases = {
        {"plain", text("abc\r"), "abc", "abc"},
        {"backspace", text("abx\bc\r"), "abc", "abc"},
        {"backspace on empty", text("\b\ba\r"), "a", "a"},
        {"escape erases all", text("junk\x1bok\r"), "ok", "ok"},
        {"extended keys ignored", join(join(text("a"), {KeyEvent::Extended(72)}), text("b\r")), "ab", "ab"},
    };
    for (const auto& c : cases) {
        PcDisplay d;
        HeadlessFrontEnd keys(c.keys);
        TextConsole con(d, keys);
        con.MoveCursor(5, 3);
        EXPECT_EQ(con.ReadLine(), c.line) << c.name;
        // Padding the expected text to six columns makes erased characters count: after "junk" is
        // erased and "ok" typed, the cells behind must be blank again.
        EXPECT_EQ(TextRows(d)[2].substr(4, 6), c.echo + std::string(6 - c.echo.size(), ' ')) << c.name;
        EXPECT_EQ(d.cursorColumn, 0) << c.name;  // Enter echoes a line end
        EXPECT_EQ(d.cursorRow, 3) << c.name;
    }
}

TEST_F(ConsoleTest, LineEditorTakesAtMost126CharactersAndErasesAcrossAWrap) {
    // Only 126 of the 130 characters are taken. The 51 backspaces then leave 126 - 51 = 75; had
    // the refused four counted, 79 would remain. The text reaches 46 columns into row 2, so
    // erasing must step back to row 1.
    frontEnd.QueueText(std::string(130, 'w'));
    frontEnd.QueueKey(KeyEvent::Character(8));
    frontEnd.QueueText(std::string(50, '\b') + "\r");
    const std::string line = console.ReadLine();
    EXPECT_EQ(line, std::string(75, 'w'));
    EXPECT_EQ(Row(1), std::string(75, 'w') + std::string(5, ' '));
    EXPECT_EQ(Row(2), std::string(80, ' '));
}

TEST_F(ConsoleTest, CtrlBreakOrTheEndOfInputWritesCaretCAndStopsWith255) {
    for (KeyEvent key : {KeyEvent::CtrlBreak(), KeyEvent::EndOfInput()}) {
        PcDisplay d;
        HeadlessFrontEnd keys({KeyEvent::Character('a'), key});
        TextConsole con(d, keys);
        // Starting on the bottom row makes the closing line end scroll, so the text is expected on
        // row 24, index 23.
        con.MoveCursor(1, 25);
        try {
            con.ReadLine();
            FAIL() << "no stop";
        } catch (const ProgramHalt& halt) {
            EXPECT_EQ(halt.exitCode, 255);
            EXPECT_TRUE(halt.report.empty());
        }
        // The echo and the caret-C scrolled up one line with the line end.
        EXPECT_EQ(TextRows(d)[23].substr(0, 4), "a^C ");
        // The last frame must hold the caret-C too, so the screen has to be presented once more
        // before the stop.
        EXPECT_EQ(TextRows(keys.Frames().back())[23].substr(0, 4), "a^C ");
    }
}

}  // namespace
}  // namespace duvo
