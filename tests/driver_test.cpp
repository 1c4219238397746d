/*
 * Runs RunViewer on a headless front end that is fed a fixed list of keys, then checks the exit
 * code and what was shown. The key and file failure tests pass in spy screens, which append to the
 * shared list seen instead of drawing, so seen is cleared before a run. The other tests use the
 * standard screens and read the text of the last frame. A board with its configuration has to be
 * in place before RunViewer is called.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/driver.h"
#include "platform/headless/headless_front_end.h"
#include "platform/host/snapshot.h"
#include "screens/viewer_screens.h"
#include "tests/support/temp_board.h"

namespace duvo {
namespace {

using test::ConfigText;
using test::NumberedDayTable;
using test::TempBoard;

// What the stand-in screens saw, in order: "title", "day N", "chart N/C".
std::vector<std::string> seen;

void SpyTitle(PcPlatform&, GraphicsSelection graphics) {
    seen.push_back("title " + std::to_string(graphics.driver) + "/" + std::to_string(graphics.mode));
}
// NumberedDayTable dates day N as "DAY N", so the date tells which record was handed over.
void SpyRecord(TextConsole&, const DayRecord& record, const ReaderConfig&) {
    seen.push_back(std::string(record.Date()));
}
void SpyChart(PcPlatform&, GraphicsSelection, const DayTable&, int startDay, int dayCount) {
    seen.push_back("chart " + std::to_string(startDay) + "/" + std::to_string(dayCount));
}
const ViewerScreens kSpyScreens{&SpyTitle, &SpyRecord, &SpyChart};

// Enter arrives as code 13, so a newline in the text stands for that key.
std::vector<KeyEvent> Keys(std::string_view text) {
    std::vector<KeyEvent> keys;
    for (char c : text) keys.push_back(KeyEvent::Character(c == '\n' ? 13 : static_cast<std::uint8_t>(c)));
    return keys;
}

TEST(Driver, DispatchesKeysAndWrapsAtTheDayCount) {
    struct Case {
        const char* name;
        const char* dayCount;
        std::vector<KeyEvent> keys;
        std::vector<std::string> expected;
    };
    // An extended key reaches the viewer as two reads, 0 and then its code. For Home the 0 steps
    // to day 2 and 71, the code of 'G', opens the chart; for Shift-F5 the 0 steps and 88, the code
    // of 'X', leaves. The spies read no key, so the first key already goes to day 1.
    const auto E = KeyEvent::Extended;
    std::vector<std::string> clamped = {"title 3/0"};
    // Twenty-five spaces go from day 1 through day 25 and back to day 1, which shows a configured
    // 30 acting as 25.
    for (int day = 1; day <= 25; ++day) clamped.push_back("DAY " + std::to_string(day));
    clamped.push_back("DAY 1");
    const std::vector<Case> cases = {
        {"wrap at 5", "5", Keys("\n\n\n\n\nX"),
         {"title 3/0", "DAY 1", "DAY 2", "DAY 3", "DAY 4", "DAY 5", "DAY 1"}},
        {"day count 0 stays on day 1", "0", Keys("\n q\nX"), {"title 3/0", "DAY 1", "DAY 1", "DAY 1", "DAY 1", "DAY 1"}},
        {"negative day count", "-3", Keys("\nx"), {"title 3/0", "DAY 1", "DAY 1"}},
        {"G keeps the day", "25", Keys("\n\n\ng\nX"),
         {"title 3/0", "DAY 1", "DAY 2", "DAY 3", "DAY 4", "chart 4/25", "DAY 4", "DAY 5"}},
        {"Home steps, then opens the chart", "25", {E(71), Keys("X")[0]},
         {"title 3/0", "DAY 1", "DAY 2", "chart 2/25", "DAY 2"}},
        {"Shift-F5 steps, then leaves", "25", {E(88)}, {"title 3/0", "DAY 1", "DAY 2"}},
        {"an arrow steps twice", "25", {E(72), E(80), Keys("x")[0]},
         {"title 3/0", "DAY 1", "DAY 2", "DAY 3", "DAY 4", "DAY 5"}},
        {"clamped to 25", "30", Keys(std::string(25, ' ') + "X"), clamped},
    };
    for (const auto& c : cases) {
        TempBoard board(ConfigText("Night Owl", "J. Doe", "data", c.dayCount));
        board.WriteDayTable("data/DUVO.DAT", NumberedDayTable());
        seen.clear();
        HeadlessFrontEnd frontEnd(c.keys);
        EXPECT_EQ(RunViewer(frontEnd, kSpyScreens), 0) << c.name;
        EXPECT_EQ(frontEnd.KeysLeft(), 0u) << c.name;
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

TEST(Driver, XLeavesTheRecordScreenVisibleWithTheCursorOnRow25) {
    TempBoard board(ConfigText("Night Owl", "J. Doe", "data", "3"));
    board.WriteDayTable("data/DUVO.DAT", NumberedDayTable());
    // The real title screen takes the first Enter, the second steps to day 2, and x leaves.
    HeadlessFrontEnd frontEnd(Keys("\n\nx"));
    EXPECT_EQ(RunViewer(frontEnd, StandardScreens()), 0);
    EXPECT_TRUE(frontEnd.Closed());
    const PcDisplay& last = frontEnd.Frames().back();
    EXPECT_EQ(last.mode, DisplayMode::Text);
    EXPECT_EQ(TextRows(last)[3].substr(0, 15), "Date  --> DAY 2");
    EXPECT_EQ(TextRows(last)[16].substr(29, 24), "Path      --> data\\DUVO.");
    EXPECT_EQ(last.cursorRow, 24);
    EXPECT_EQ(last.cursorColumn, 0);
}

TEST(Driver, EndOfInputStopsLikeCtrlBreak) {
    TempBoard board(ConfigText("Night Owl", "J. Doe", "data", "3"));
    board.WriteDayTable("data/DUVO.DAT", NumberedDayTable());
    HeadlessFrontEnd frontEnd(Keys("\n"));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunViewer(frontEnd, StandardScreens()), 255);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // "^C" and its line end on row 25 scroll the record screen up a line.
    const auto rows = TextRows(frontEnd.Frames().back());
    EXPECT_EQ(rows[23].substr(0, 3), "^C ");
    // Without the scroll the date line is at index 3, as in the test above.
    EXPECT_EQ(rows[2].substr(0, 15), "Date  --> DAY 1");  // the Enter went to the title
}

TEST(Driver, AFileFailureReportsOnStandardOutputBeforeAnythingIsShown) {
    struct Case {
        const char* name;
        std::string config;
        bool writeTable;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {"no day table", ConfigText("A", "B", "data", "5"), false, 2},
        {"missing folder", ConfigText("A", "B", "nowhere", "5"), false, 3},
        {"bad number", ConfigText("A", "B", "data", "12a"), true, 106},
    };
    for (const auto& c : cases) {
        TempBoard board(c.config);
        if (c.writeTable) board.WriteDayTable("data/DUVO.DAT", NumberedDayTable());
        // The folder exists in each case, so a missing table gives error 2, while "nowhere" is not
        // created and gives error 3.
        std::filesystem::create_directories(board.Folder() / "data");
        seen.clear();
        HeadlessFrontEnd frontEnd(Keys("\nX"));
        ::testing::internal::CaptureStdout();
        const int exitCode = RunViewer(frontEnd, kSpyScreens);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(exitCode, c.exitCode) << c.name;
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "Runtime error %03d at ", c.exitCode);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix.
        EXPECT_EQ(out.rfind(prefix, 0), 0u) << c.name << ": " << out;
        EXPECT_EQ(out.substr(out.size() - 3), ".\r\n") << c.name;
        EXPECT_TRUE(frontEnd.Frames().empty()) << c.name;
        EXPECT_TRUE(seen.empty()) << c.name;
    }
}

}  // namespace
}  // namespace duvo
