// `duvostat history` as people read it: the days added up by period, the
// gaps counted and never taken for zeros, and every line within 80 columns.

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/day_fields.h"
#include "programs/duvostat/history/history_periods.h"
#include "tests/support/history_fixture.h"

namespace duvo {
namespace {

using stat::CalendarDate;
using stat::PeriodUnit;
using test::DatedTable;
using test::HistoryBoardFolder;
using test::ProgramRun;

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Splits the text at each newline and drops one trailing carriage return, so LF and CRLF output
// compare alike. The CSV checks depend on it: a carriage return left on the last cell would turn a
// day's date into "1994-03-06\r", which sorts after "1994-03-06" and would drop the last day of
// that week from its sum.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A plain split at commas that knows nothing of quoting, so it suits only lines whose cells hold
// no comma. An empty line gives no cells.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    // getline yields no final empty field, so "a,b," would give two cells instead of three. A
    // period with no days ends in an empty cell, and without this step its cell count would not
    // match the header's.
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

// An ISO week runs from Monday to Sunday and belongs to the year that holds its Thursday. So 1
// January 2005 falls in 2004-W53 (Thursday 30 December 2004), and 29 December 2008 in 2009-W01
// (Thursday 1 January 2009).
TEST(HistoryPeriods, WeeksAreIso8601AndMonthsAndYearsTheCalendars) {
    struct Case {
        CalendarDate date;
        PeriodUnit unit;
        const char* label;
        CalendarDate first;
        CalendarDate last;
    };
    for (const Case& c : {
             Case{{1994, 3, 1}, PeriodUnit::Week, "1994-W09", {1994, 2, 28}, {1994, 3, 6}},
             Case{{2005, 1, 1}, PeriodUnit::Week, "2004-W53", {2004, 12, 27}, {2005, 1, 2}},  // a Saturday
             Case{{2005, 1, 3}, PeriodUnit::Week, "2005-W01", {2005, 1, 3}, {2005, 1, 9}},
             Case{{2008, 12, 29}, PeriodUnit::Week, "2009-W01", {2008, 12, 29}, {2009, 1, 4}},
             Case{{2000, 2, 10}, PeriodUnit::Month, "2000-02", {2000, 2, 1}, {2000, 2, 29}},
             Case{{1999, 12, 31}, PeriodUnit::Month, "1999-12", {1999, 12, 1}, {1999, 12, 31}},
             Case{{1994, 7, 4}, PeriodUnit::Year, "1994", {1994, 1, 1}, {1994, 12, 31}},
             Case{{1994, 7, 4}, PeriodUnit::Day, "1994-07-04", {1994, 7, 4}, {1994, 7, 4}},
         }) {
        const stat::Period period = stat::PeriodOf(c.date, c.unit);
        EXPECT_EQ(period.label, c.label);
        EXPECT_EQ(period.first, c.first) << c.label;
        EXPECT_EQ(period.last, c.last) << c.label;
    }
}

// 03/01/94 to 03/25/94, then 04/10/94 to 04/14/94: the 15 days between
// were never collected.
class HistoryListing : public ::testing::Test {
protected:
    // The second table replaces the first on disk and holds none of its days, so the 25 earlier
    // days can come only from the database. A failed ASSERT here keeps the test body from running
    // on half a history.
    void SetUp() override {
        board_.WriteTable(DatedTable(0, 25));
        ASSERT_EQ(board_.Run("collect").exitCode, 0);
        board_.WriteTable(DatedTable(40, 5));
        ASSERT_EQ(board_.Run("collect").exitCode, 0);
    }
    // The exit code is left to the caller; those that use only the output notice a failed run by
    // the text they miss.
    ProgramRun History(std::vector<std::string> arguments) const { return board_.Run("history", arguments); }

    HistoryBoardFolder board_;
};

// The day and missing counts are set by hand; the value columns are recomputed from the listing of
// days and matched by column name, not position. A further summed column is thus checked without a
// change here, as long as both listings give it the same name.
TEST_F(HistoryListing, PeriodsAddUpTheDaysAndCountTheMissingOnes) {
    // Each period's sums are those of its days in the listing of days.
    const std::vector<std::string> dayLines = Lines(History({"--format", "csv"}).out);
    const std::vector<std::string> dayColumns = Cells(dayLines[0]);
    struct Expected {
        const char* period;
        int days;
        int missing;
    };
    struct Case {
        const char* by;
        std::vector<Expected> periods;
    };
    for (const Case& c : {
             // Missing days count only between the first and the last collected day. March lacks
             // the 26th to the 31st (6) and April the 1st to the 9th (9); the rest of April after
             // the 14th is not missing. Likewise 1994-W09 has 6 days and none missing, though its
             // Monday is 28 February.
             Case{"month", {{"1994-03", 25, 6}, {"1994-04", 5, 9}}},
             Case{"year", {{"1994", 30, 15}}},
             Case{"week",
                  {{"1994-W09", 6, 0}, {"1994-W10", 7, 0}, {"1994-W11", 7, 0}, {"1994-W12", 5, 2},
                   {"1994-W13", 0, 7}, {"1994-W14", 1, 6}, {"1994-W15", 4, 0}}},
         }) {
        const ProgramRun run = History({"--by", c.by, "--format", "csv"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        // One line for each period plus the header. 1994-W13 has no collected day and must still
        // have its line.
        ASSERT_EQ(lines.size(), c.periods.size() + 1) << run.out;
        const std::vector<std::string> columns = Cells(lines[0]);
        EXPECT_EQ(std::vector<std::string>(columns.begin(), columns.begin() + 5),
                  (std::vector<std::string>{"period", "first", "last", "days", "missing"}));
        for (std::size_t p = 0; p < c.periods.size(); ++p) {
            const std::vector<std::string> cells = Cells(lines[p + 1]);
            ASSERT_EQ(cells.size(), columns.size()) << lines[p + 1];
            EXPECT_EQ(cells[0], c.periods[p].period);
            EXPECT_EQ(cells[3], std::to_string(c.periods[p].days)) << cells[0];
            EXPECT_EQ(cells[4], std::to_string(c.periods[p].missing)) << cells[0];
            for (std::size_t column = 5; column < columns.size(); ++column) {
                // A name that is not found gives the index one past the end, which the ASSERT_LT
                // below turns into a failure before the index is used.
                const std::size_t dayColumn =
                    std::find(dayColumns.begin(), dayColumns.end(), columns[column]) - dayColumns.begin();
                ASSERT_LT(dayColumn, dayColumns.size()) << columns[column];
                long sum = 0;
                int days = 0;
                for (std::size_t d = 1; d < dayLines.size(); ++d) {
                    const std::vector<std::string> day = Cells(dayLines[d]);
                    const std::string iso = day.back();
                    // ISO dates have fixed widths with the year first, so comparing them as text
                    // orders them by time. Both ends of the period are included.
                    if (iso < cells[1] || iso > cells[2]) continue;
                    sum += std::stol(day[dayColumn]);
                    ++days;
                }
                // A period with no day has no values, not zeros; activity
                // is the days' mean, rounded to a tenth of a percent.
                const std::string expected = days == 0 ? ""
                                             : columns[column] == "percentActivity"
                                                 ? std::to_string((sum + days / 2) / days)
                                                 : std::to_string(sum);
                // Activity is in tenths of a percent, and adding half the day count before the
                // integer division rounds to the nearest. The six days of 1994-W09 have 37 to 222
                // tenths, 777 in all: (777 + 3) / 6 gives 130 for a mean of 129.5, where plain
                // division would give 129.
                EXPECT_EQ(cells[column], expected) << cells[0] << " " << columns[column];
            }
        }
    }
    EXPECT_TRUE(Contains(History({"--by", "week", "--format", "json"}).out,
                         "{\"period\": \"1994-W13\", \"first\": \"1994-03-28\", \"last\": \"1994-04-03\", "
                         "\"days\": 0, \"missing\": 7, \"users300\": null"));
    // A range that starts inside the gap counts only its own missing days.
    const std::vector<std::string> ranged = Lines(History({"--by", "month", "--format", "csv", "--from", "1994-04-05"}).out);
    // The header and April only: March lies before the range and gets no line. Of April, the 5th
    // to the 9th are missing and the 10th to the 14th collected, hence 5 and 5.
    ASSERT_EQ(ranged.size(), 2u);
    EXPECT_EQ(Cells(ranged[1])[3] + " " + Cells(ranged[1])[4], "5 5");
}

TEST_F(HistoryListing, TheTextSaysWhereDaysAreMissingAndTotalsThem) {
    const std::string days = History({}).out;
    EXPECT_TRUE(Contains(days, "Night Owl BBS: 30 days\n")) << days;
    // Each of the three tables marks the gap and ends with the total.
    std::size_t gapLines = 0;
    // The first search also demands that the row of 10 April follows the gap line directly, which
    // puts the line in its place among the days. Later searches look for the gap line alone, each
    // from one character further on so that none finds the same line twice.
    for (std::size_t at = days.find("\n1994-03-26 to 1994-04-09: 15 days never collected\n1994-04-10");
         at != std::string::npos; at = days.find("\n1994-03-26 to 1994-04-09: 15 days never collected\n", at + 1)) {
        ++gapLines;
    }
    EXPECT_EQ(gapLines, 3u) << days;
    EXPECT_TRUE(Contains(days, "\nTotal          ")) << days;

    const std::string weeks = History({"--by", "week"}).out;
    // The seven weeks include the empty 1994-W13, and the 15 is the sum of the weeks' missing
    // days: 2 + 7 + 6.
    EXPECT_TRUE(Contains(weeks, "Night Owl BBS: 30 days in 7 weeks, 15 never collected\n")) << weeks;
    EXPECT_TRUE(Contains(weeks, "\nWeek      Days  Missing  Activity")) << weeks;
    EXPECT_TRUE(Contains(weeks, "\n1994-W13     0        7         -       -       -       -       -        -\n"))
        << weeks;
    EXPECT_TRUE(Contains(weeks, "\nTotal       30       15 ")) << weeks;

    // The first element names its type because the list's element type is deduced from it; the
    // braced ones after it are then converted.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"--by", "day"}, {"--by", "week"}, {"--by", "month"}, {"--by", "year"}}) {
        for (const std::string& line : Lines(History(arguments).out)) {
            if (line.front() == '/') continue;  // the board's key, a path of any length
            // size() counts bytes, which equals columns only while the text is plain ASCII.
            EXPECT_LE(line.size(), 80u) << line;
        }
    }
}

// Covers a unit that does not exist and two options that --by cannot be combined with. The message
// must name --by, so the user learns which option was refused.
TEST_F(HistoryListing, ByIsRefusedWhereItMeansNothing) {
    for (const std::vector<std::string>& arguments : {
             std::vector<std::string>{"--by", "fortnight"},
             {"--by", "month", "--dat", "x.dat"},
             {"--by", "month", "--gaps"},
         }) {
        const ProgramRun run = History(arguments);
        EXPECT_EQ(run.exitCode, 64) << arguments[1] << ": " << run.err;
        EXPECT_TRUE(Contains(run.err, "--by")) << run.err;
    }
}

}  // namespace
}  // namespace duvo

namespace duvo {
namespace {

namespace fs = std::filesystem;

// Two boards in one database, as two collects leave them.
class HistoryBoards : public ::testing::Test {
protected:
    void SetUp() override {
        owl_.WriteTable(test::DatedTable(0, 3));
        ASSERT_EQ(owl_.Run("collect", {owl_.Board().Folder().string()}).exitCode, 0);
        tone_.WriteTable(test::DatedTable(100, 2));
        // Run directly, not through tone_, so that --db can name the database of owl_ and both
        // boards end up in it.
        ASSERT_EQ(test::RunDuvostatProgram({"collect", "--db", owl_.Database(), tone_.Board().Folder().string()})
                      .exitCode,
                  0);
    }
    test::ProgramRun Run(std::string_view command, std::vector<std::string> arguments) const {
        return owl_.Run(command, std::move(arguments));
    }
    // The board's path with links resolved, as the program prints it. canonical() throws when the
    // file does not exist, so this works only while the board is in place.
    std::string Key(const test::HistoryBoardFolder& board) const {
        return fs::canonical(board.Board().Folder() / "BOARD/DUVO.DAT").string();
    }

    test::HistoryBoardFolder owl_;
    test::HistoryBoardFolder tone_{25, "Dial Tone"};
};

TEST_F(HistoryBoards, ABoardIsNamedByItsFolderItsFileInAnyCaseOrItsName) {
    const std::string folder = owl_.Board().Folder().string();
    for (const std::string& name : {Key(owl_), folder + "/BOARD", folder + "/board/", folder + "/Board/duvo.dat",
                                    folder + "/BOARD/DUVO.DAT", std::string("Night Owl BBS")}) {
        const test::ProgramRun run = Run("history", {"--board", name, "--format", "csv"});
        EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
        // Four newlines are the header and the three days of owl_. The two days of tone_ would
        // give three, so the count also shows that the right board was chosen.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4) << name;
    }
    const test::ProgramRun nowhere = Run("history", {"--board", folder + "/ELSEWHERE"});
    EXPECT_EQ(nowhere.exitCode, stat::kHistoryEmptyExitCode);
    EXPECT_TRUE(Contains(nowhere.err, "no board")) << nowhere.err;
}

// The program must not pick one of the two. It lists both with their paths, each of which --board
// accepts in place of the name.
TEST_F(HistoryBoards, ANameTwoBoardsShareIsRefusedWithBoth) {
    test::HistoryBoardFolder twin(25, "Night Owl BBS");
    twin.WriteTable(test::DatedTable(50, 2));
    ASSERT_EQ(test::RunDuvostatProgram({"collect", "--db", owl_.Database(), twin.Board().Folder().string()}).exitCode,
              0);
    const test::ProgramRun run = Run("history", {"--board", "Night Owl BBS"});
    EXPECT_EQ(run.exitCode, stat::kHistoryEmptyExitCode);
    EXPECT_TRUE(Contains(run.err, "several boards are named \"Night Owl BBS\"")) << run.err;
    EXPECT_TRUE(Contains(run.err, ":   " + Key(owl_) + "  Night Owl BBS\n")) << run.err;
    EXPECT_TRUE(Contains(run.err, ":   " + Key(twin) + "  Night Owl BBS\n")) << run.err;
}

TEST_F(HistoryBoards, AMovedBoardKeepsOneHistory) {
    // The board moves to another folder; its old place no longer exists.
    const fs::path moved = owl_.Board().Folder() / "moved";
    fs::create_directories(moved);
    fs::rename(owl_.Board().Folder() / "BOARD", moved / "BOARD");
    // Put together by hand because the file has just been moved away and canonical() would throw.
    // It matches the stored path only if the temporary folder's own path holds no links.
    const std::string oldKey = (owl_.Board().Folder() / "BOARD/DUVO.DAT").string();
    const std::string newKey = fs::canonical(moved / "BOARD/DUVO.DAT").string();

    // Refused: a NEW with no DUVO.DAT, a NEW that has a history of its own
    // (named), and the wrong count of places; nothing changes.
    const test::ProgramRun empty = Run("boards", {"--move", oldKey, (owl_.Board().Folder() / "none").string()});
    EXPECT_NE(empty.exitCode, 0);
    EXPECT_TRUE(Contains(empty.err, "no DUVO.DAT there")) << empty.err;
    const test::ProgramRun taken = Run("boards", {"--move", oldKey, Key(tone_)});
    EXPECT_NE(taken.exitCode, 0);
    EXPECT_TRUE(Contains(taken.err, Key(tone_) + " already has a history, Dial Tone's")) << taken.err;
    EXPECT_EQ(Run("boards", {"--move", oldKey}).exitCode, 64);

    // The old place, as it was and in another case, finds the board.
    const test::ProgramRun move = Run("boards", {"--move", owl_.Board().Folder().string() + "/board", (moved / "board").string()});
    ASSERT_EQ(move.exitCode, 0) << move.err;
    // The old place was given in lower case and is gone from the disk, so it can be matched only
    // against the history. The output shows both paths in their real case.
    EXPECT_EQ(move.out, oldKey + " -> " + newKey + ": 3 days\n");
    const test::ProgramRun boards = Run("boards", {});
    EXPECT_TRUE(Contains(boards.out, newKey + "\tNight Owl BBS\t3 days\n")) << boards.out;
    EXPECT_FALSE(Contains(boards.out, oldKey)) << boards.out;

    // A collect in the new place adds to the same history.
    fs::copy_file(owl_.Board().Folder() / "DuvoRead.Cfg", moved / "DuvoRead.Cfg");
    // This table holds only the fourth and fifth day. A total of 5 days therefore proves that the
    // three from before the move were kept and joined; a separate history would show 2.
    owl_.Board().WriteDayTable("moved/BOARD/DUVO.DAT", test::DatedTable(3, 2));
    ASSERT_EQ(test::RunDuvostatProgram({"collect", "--db", owl_.Database(), moved.string()}).exitCode, 0);
    EXPECT_TRUE(Contains(Run("boards", {}).out, newKey + "\tNight Owl BBS\t5 days\n"));
}

}  // namespace
}  // namespace duvo
