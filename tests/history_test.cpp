// The board's history: collecting DUVO.DAT into the database, reading the
// days back, and every way the database can refuse.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/duvostat/board_date.h"
#include "programs/duvostat/history/history_database.h"
#include "programs/duvostat/history/history_store.h"
#include "tests/support/history_fixture.h"
#include "tests/support/pty.h"

namespace duvo {
namespace {

namespace fs = std::filesystem;
using stat::CalendarDate;
using test::DatedTable;
using test::DateText;
using test::ExecuteSql;
using test::HistoryBoardFolder;
using test::ProgramRun;
using test::QueryColumn;
using test::ReadWholeFile;

// An empty part is found in any text, so a check with an empty expected message would pass
// whatever the program printed.
bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The table's memory image serves as the expected contents of a DUVO.DAT. The pointer and the
// length are passed together, so zero bytes inside the records do not end the string early.
std::string TableBytes(const DayTable& table) { return {reinterpret_cast<const char*>(&table), sizeof table}; }

// The two-digit year turns at 80: "80" to "99" become 1980 to 1999, and "00" to "79" become 2000
// to 2079, so 12/31/79 is the last day that the format can name and 01/01/80 the first. The
// refused cases cover days that do not exist, as well as text that has the wrong length,
// separators or digits.
TEST(HistoryDate, BoardDatesPivotAtEightyAndMustBeRealDays) {
    struct Case {
        const char* text;
        std::optional<CalendarDate> date;
    };
    // Each entry names Case because the element type of a bare braced list cannot be deduced from
    // nested braces.
    for (const auto& [text, date] : {
             Case{"03/01/94", CalendarDate{1994, 3, 1}},
             Case{"12/31/79", CalendarDate{2079, 12, 31}},
             Case{"01/01/80", CalendarDate{1980, 1, 1}},
             Case{"01/01/00", CalendarDate{2000, 1, 1}},
             Case{"02/29/00", CalendarDate{2000, 2, 29}},  // 2000 is a leap year
             Case{"02/29/96", CalendarDate{1996, 2, 29}},
             Case{"02/29/97", std::nullopt},
             Case{"04/31/94", std::nullopt},
             Case{"13/01/94", std::nullopt},
             Case{"00/10/94", std::nullopt},
             Case{"03/00/94", std::nullopt},
             Case{"3/1/94", std::nullopt},
             Case{"03-01-94", std::nullopt},
             Case{"03/01/9a", std::nullopt},
             Case{" 3/01/94", std::nullopt},
             Case{"", std::nullopt},
             Case{"03/01/1994", std::nullopt},
             Case{"01/02/9", std::nullopt},
             Case{"O1/02/93", std::nullopt},
             Case{"12/31/99", CalendarDate{1999, 12, 31}},
         }) {
        EXPECT_EQ(stat::ParseBoardDate(text), date) << text;
    }
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(stat::ParseIsoDate("2000-02-29"), (CalendarDate{2000, 2, 29}));
    // 1900 divides by 100 but not by 400, so it had no February 29, unlike 2000 just above.
    EXPECT_EQ(stat::ParseIsoDate("1900-02-29"), std::nullopt);
    EXPECT_EQ(stat::ParseIsoDate("94-03-01"), std::nullopt);
}

// Walks the hundred years that MM/DD/YY can name and checks that day numbers rise by one from each
// real day to the next, and that DateOfDayNumber undoes DayNumber.
TEST(HistoryDate, DayNumbersCountEveryDayOfTheBoardsCenturyOnce) {
    EXPECT_EQ(stat::DayNumber({1970, 1, 1}), 0);
    // The 24 years from 1970 hold 24 * 365 + 6 leap days = 8766 days; January and February 1994
    // add 59, which gives 8825.
    EXPECT_EQ(stat::DayNumber({1994, 3, 1}), 8825);
    // The count starts from the function's own answer for the first day; the two fixed values
    // above tie it to the calendar.
    long expected = stat::DayNumber({1980, 1, 1});
    for (int year = 1980; year <= 2079; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 31; ++day) {
                char text[16];
                // The year's last two digits go back through the pivot: 1980 is written as 80 and
                // 2079 as 79, and both must return to the year the loop is at.
                std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, year % 100);
                const auto date = stat::ParseBoardDate(text);
                // Combinations such as 02/30 are no day and do not advance the count. A real day
                // refused by mistake would leave the count one short, and the next day's assertion
                // would fail.
                if (!date) continue;
                // A wrong number would put the rest of the walk out of step, so the test stops at
                // the first one.
                ASSERT_EQ(stat::DayNumber(*date), expected) << text;
                ASSERT_EQ(stat::DateOfDayNumber(expected), *date) << text;
                ++expected;
            }
        }
    }
}

// GoogleTest makes a new fixture object for each test, so a test starts with its own board folder
// and no test depends on the order in which they run.
class History : public ::testing::Test {
protected:
    HistoryBoardFolder board_;

    // Run passes the database with --db itself, so tests that need another database call
    // RunDuvostatProgram directly.
    ProgramRun Collect() const { return board_.Run("collect"); }
    // Reads the stored column straight from SQLite, past the program's own reading code, so that a
    // mistake in the listing cannot hide one in what was stored.
    std::vector<std::string> Dates() const {
        return QueryColumn(board_.Database(), "SELECT calendar_date FROM day ORDER BY calendar_date");
    }
};

// Collecting is repeatable: a day whose record is the same as the stored one is counted as
// unchanged and keeps the number of the collection that first stored it.
TEST_F(History, CollectingTwiceChangesNoDayAndExportsTheSameBytes) {
    const DayTable table = DatedTable(0, 25);
    board_.WriteTable(table);
    const ProgramRun first = Collect();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "Night Owl BBS: 25 days read, 25 new, 0 changed, 0 unchanged\n");
    // The listing is kept from before the second collect, to be compared first with itself
    // afterwards and then, at the end, with export's output.
    const std::string before = board_.Run("history", {"--format", "csv"}).out;

    const ProgramRun second = Collect();
    EXPECT_EQ(second.out, "Night Owl BBS: 25 days read, 0 new, 0 changed, 25 unchanged\n");
    EXPECT_EQ(board_.Run("history", {"--format", "csv"}).out, before);
    // Each collect is recorded; the days still name the first.
    EXPECT_EQ(QueryColumn(board_.Database(), "SELECT count(*) FROM collection"), std::vector<std::string>{"2"});
    EXPECT_EQ(QueryColumn(board_.Database(), "SELECT DISTINCT stored_by FROM day"), std::vector<std::string>{"1"});

    // The history's 25 days as a DUVO.DAT are the board's file again, and
    // its CSV is export's with the calendar day last, so a reader of
    // export's columns by place still finds them.
    const std::string dat = (board_.Board().Folder() / "past.dat").string();
    ASSERT_EQ(board_.Run("history", {"--dat", dat}).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(dat), TableBytes(table));
    std::string exported = test::RunDuvostatProgram({"export", "--format", "csv", "BOARD/DUVO.DAT"}).out;
    // Row 0 is the heading and row n holds day n - 1, so row 1 gets ",1994-03-01" for 03/01/94.
    // The text is inserted in front of each line's CR LF.
    for (std::size_t end = exported.find("\r\n"), row = 0; end != std::string::npos;
         end = exported.find("\r\n", end + 1), ++row) {
        const std::string added = row == 0 ? ",isoDate" : "," + stat::IsoDateText(*stat::ParseBoardDate(DateText(int(row) - 1)));
        exported.insert(end, added);
        // Moves past the inserted text to the same line end again; the next search starts one
        // character later. Without this step the search would find the same line end again and
        // never reach the next row.
        end += added.size();
    }
    EXPECT_EQ(before, exported);
}

// The listings carry one column more than DUVO.DAT has room for. Import must accept it in all
// three formats, give back the original bytes, and refuse a value that disagrees with the date
// beside it.
TEST_F(History, EveryListingGoesBackIntoImportAndItsCalendarDayIsChecked) {
    board_.WriteTable(DatedTable(0, 25));
    ASSERT_EQ(Collect().exitCode, 0);
    for (const char* format : {"csv", "tsv", "json"}) {
        const ProgramRun listing = board_.Run("history", {"--format", format});
        EXPECT_TRUE(Contains(listing.out, "1994-03-25")) << format;
        board_.Board().WriteFile("listing", listing.out);
        const ProgramRun imported = test::RunDuvostatProgram(
            {"import", "--format", format, (board_.Board().Folder() / "listing").string(), "-o", "-"});
        EXPECT_EQ(imported.exitCode, 0) << format << ": " << imported.err;
        EXPECT_EQ(imported.out, TableBytes(DatedTable(0, 25))) << format;
    }
    // A calendar day edited beside its date would be lost: the file keeps
    // the date alone.
    std::string edited = board_.Run("history", {"--format", "csv", "--days", "2"}).out;
    // With two days listed, 03/24 and 03/25, the edited day is the second row, which is the row
    // the message below names. The ISO spelling occurs once, since the date column writes the same
    // day as 03/25/94.
    edited.replace(edited.find("1994-03-25"), 10, "1994-03-26");
    board_.Board().WriteFile("edited.csv", edited);
    const ProgramRun refused =
        test::RunDuvostatProgram({"import", (board_.Board().Folder() / "edited.csv").string(), "-o", "-"});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(Contains(refused.err, "row 2, field isoDate: \"1994-03-26\" is not the day of the date \"03/25/94\" "
                                      "(1994-03-25); the date is what DUVO.DAT keeps"))
        << refused.err;
}

// Days are matched by date and not by their place in the file: a date already stored is compared
// and replaced if it differs, a new date is added, and a stored date that is absent from the file
// is left alone.
TEST_F(History, ANewValueReplacesTheDayAndDaysThatLeftTheFileStay) {
    board_.WriteTable(DatedTable(0, 25));
    ASSERT_EQ(Collect().exitCode, 0);
    // Five days on: days 0-4 have left the file, 5-24 are the same but for
    // day 24, updated during the day, and 25-29 are new.
    DayTable later = DatedTable(5, 25);
    // Record 19 of a table that starts at day 5 is day 24, 03/25/94, which the first collect has
    // already stored with another value.
    later.records[19].percentActivity = 999;
    board_.WriteTable(later);
    const ProgramRun run = Collect();
    EXPECT_EQ(run.out, "Night Owl BBS: 25 days read, 5 new, 1 changed, 19 unchanged\n");

    // The 5 days that left the file and the 25 now in it make 30.
    EXPECT_EQ(Dates().size(), 30u);
    EXPECT_EQ(Dates().front(), "1994-03-01");
    EXPECT_EQ(Dates().back(), "1994-03-30");
    // The date's text is stored as a blob, and SQLite never finds a blob equal to a text value, so
    // the literal needs the cast. The answer 2 shows that the changed day now names the second
    // collection.
    EXPECT_EQ(QueryColumn(board_.Database(), "SELECT stored_by FROM day WHERE date_text = CAST('03/25/94' AS BLOB)"),
              std::vector<std::string>{"2"});
    // Both spellings of a date are accepted, and both ends belong to the range, so the same day
    // given twice selects that one day.
    const std::string csv = board_.Run("history", {"--format", "csv", "--from", "1994-03-25", "--to", "03/25/94"}).out;
    // The line end in front ties the date to the start of a row.
    EXPECT_TRUE(Contains(csv, "\r\n03/25/94,")) << csv;
    EXPECT_TRUE(Contains(csv, ",999,")) << csv;
}

// The date identifies a day, so two records with one date cannot both be stored. The choice
// between them must also come out the same each time, or the second collect would report a change
// in an unchanged file.
TEST_F(History, OfTwoDaysWithOneDateTheLaterIsKeptAndASecondCollectChangesNothing) {
    DayTable table = DatedTable(0, 25);
    // The copy overwrites 03/10/94 with a second 03/03/94, which leaves 24 distinct dates in 25
    // records. The note counts days from 1, so indexes 2 and 9 appear as days 3 and 10.
    table.records[9] = table.records[2];  // day 10 repeats day 3's date, with other values
    table.records[9].percentActivity = 777;
    board_.WriteTable(table);
    const ProgramRun first = Collect();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "Night Owl BBS: 24 days read, 24 new, 0 changed, 0 unchanged\n");
    EXPECT_TRUE(Contains(first.err, "days 3 and 10 have the same date \"03/03/94\"; only day 10 is kept")) << first.err;
    // The kept record, not the one it displaced, is compared with the stored day; otherwise this
    // run would count a change.
    EXPECT_EQ(Collect().out, "Night Owl BBS: 24 days read, 0 new, 0 changed, 24 unchanged\n");
    EXPECT_EQ(QueryColumn(board_.Database(), "SELECT DISTINCT stored_by FROM day"), std::vector<std::string>{"1"});
    EXPECT_TRUE(Contains(board_.Run("history", {"--format", "csv"}).out, ",777,"));
}

// --quiet drops the summary on standard output but not the notes on standard error. The exit code
// stays 0, so a scheduled run learns of lost days from its error output alone.
TEST_F(History, QuietCollectsStillSayWhatWasLost) {
    DayTable repeated = DatedTable(25, 25);
    repeated.records[9] = repeated.records[2];
    DayTable oddDate = DatedTable(25, 25);
    // The text is exactly the field's 8 characters; the literal's ending zero is not copied.
    std::memcpy(oddDate.records[1].dateCharacters.data(), "Mar 2 94", 8);
    struct Case {
        const char* name;
        DayTable table;  // collected with --quiet after days 0 to 24
        std::string err;
    };
    const std::string note = "duvostat: collect: note: ";
    // The first collect ends at day 24, 03/25/94. A table that starts at day 33, 04/03/94, leaves
    // days 25 to 32 uncollected, 03/26 to 04/02, which is 8 days; one that starts at day 26 leaves
    // only 03/26. In the last two cases the overwritten date inside the table brings no note of a
    // day never collected.
    const std::vector<Case> cases = {
        {"the next 25 days", DatedTable(25, 25), ""},
        {"an overlap", DatedTable(10, 25), ""},
        {"8 days lost", DatedTable(33, 25),
         note + "8 days, 03/26/94 to 04/02/94, were never collected: the board's file keeps only its last 25 days, "
                "so collect at least that often\n"},
        {"a lost day", DatedTable(26, 25),
         note + "1 day, 03/26/94, was never collected: the board's file keeps only its last 25 days, "
                "so collect at least that often\n"},
        {"a repeated date", repeated,
         note + "days 3 and 10 have the same date \"03/28/94\"; only day 10 is kept\n"},
        {"a date that is no day", oddDate,
         note + "day 2's date \"Mar 2 94\" is not MM/DD/YY; it is kept under its text, with no calendar day\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs the same starting point of days 0 to 24; days stored by an earlier case
        // would close or move the gap that this one expects.
        fs::remove(board_.Database());
        board_.WriteTable(DatedTable(0, 25));
        ASSERT_EQ(Collect().exitCode, 0);
        board_.WriteTable(c.table);
        const ProgramRun run = board_.Run("collect", {"--quiet"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, "");
        // The whole error output is compared, so an additional note fails the case as much as a
        // missing one.
        EXPECT_EQ(run.err, c.err);
    }
}

// The configured number of days decides how many of the file's records are read, although the file
// holds 25. A date that cannot be read does not lose the day: it is stored under its raw text with
// a null calendar day.
TEST_F(History, OnlyTheConfiguredDaysAreKeptAndOddDatesGoUnderTheirText) {
    // With four days configured, records 0 to 3 count. Record 1 has an unreadable date and record
    // 3 is padding, so three rows are stored.
    HistoryBoardFolder board(4);
    DayTable table = DatedTable(0, 25);
    std::memcpy(table.records[1].dateCharacters.data(), "Mar 2 94", 8);
    table.records[3] = DayRecord{};  // padding: not a day
    board.WriteTable(table);
    const ProgramRun run = board.Run("collect");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.err, "day 2's date \"Mar 2 94\" is not MM/DD/YY")) << run.err;
    // SQLite sorts nulls first, so the query orders by whether the calendar day is null before it
    // orders by the day itself, and then shows the raw text in its place.
    EXPECT_EQ(QueryColumn(board.Database(), "SELECT coalesce(calendar_date, CAST(date_text AS TEXT)) FROM day "
                                            "ORDER BY calendar_date IS NULL, calendar_date"),
              (std::vector<std::string>{"1994-03-01", "1994-03-03", "Mar 2 94"}));
    // Listed last without a range, left out of one.
    const std::string text = board.Run("history").out;
    EXPECT_LT(text.find("1994-03-03"), text.find("Mar 2 94")) << text;
    // A day without a calendar date cannot be placed in a range, however wide the range is.
    EXPECT_FALSE(Contains(board.Run("history", {"--days", "30"}).out, "Mar 2 94"));
}

// The record's own date is what counts; the calendar_date column is derived from it. Listings and
// ranges must come out right even when another program has changed that column.
TEST_F(History, ACalendarDayEditedByHandNeitherReordersNorHidesADay) {
    board_.WriteTable(DatedTable(0, 5));
    ASSERT_EQ(Collect().exitCode, 0);
    const std::vector<std::string> all = {"--format", "csv"};
    const std::vector<std::string> some = {"--format", "csv", "--from", "1994-03-01", "--to", "1994-03-03"};
    const std::string listed = board_.Run("history", all).out;
    const std::string ranged = board_.Run("history", some).out;
    // The first edit would put March 1 last and outside the range, and the second would drop March
    // 3 from the range, if the program relied on the column.
    ExecuteSql(board_.Database(), "UPDATE day SET calendar_date = '2050-01-01' WHERE calendar_date = '1994-03-01';"
                                  "UPDATE day SET calendar_date = NULL WHERE calendar_date = '1994-03-03'");
    EXPECT_EQ(board_.Run("history", all).out, listed);
    EXPECT_EQ(board_.Run("history", some).out, ranged);
    // The next collect, seeing the file written by another program, sets
    // them back, and its note of days missed goes by the records' days.
    board_.WriteTable(DatedTable(10, 5));
    const ProgramRun collect = Collect();
    // The days held end at 03/05 and the new table starts at 03/11, so 03/06 to 03/10 were missed.
    // Had the note gone by the edited 2050 date, it would have found no gap.
    EXPECT_TRUE(Contains(collect.err, "03/06/94") && Contains(collect.err, "03/10/94")) << collect.err;
    // March 1 is not in the table just collected, so the repair reaches stored days that the file
    // no longer holds.
    EXPECT_EQ(QueryColumn(board_.Database(), "SELECT calendar_date FROM day ORDER BY calendar_date").front(),
              "1994-03-01");
}

// The file is cut at 1124 bytes, too short for its configured days. The runtime error goes to
// standard output with its number as the exit code, and the note about storing goes to standard
// error. The database is not even created.
TEST_F(History, AShortBoardFileGetsTheViewersReportAndStoresNothing) {
    board_.Board().WriteFile("BOARD/DUVO.DAT", TableBytes(DatedTable(0, 25)).substr(0, 1124));
    const ProgramRun run = Collect();
    EXPECT_EQ(run.exitCode, 100);
    EXPECT_EQ(run.out, "Runtime error 100 at 0001:0178.\r\n");
    EXPECT_TRUE(Contains(run.err, "nothing was stored")) << run.err;
    EXPECT_FALSE(fs::exists(board_.Database()));
}

// A board is known by the canonical path of its DUVO.DAT, so collecting it from another folder as
// ".." and then from its own folder must give one board row and not two.
TEST_F(History, CollectReadsTheBoardInTheFolderGivenAndKnowsItByItsFilesPath) {
    board_.WriteTable(DatedTable(0, 25));
    const fs::path elsewhere = board_.Board().Folder() / "elsewhere";
    fs::create_directory(elsewhere);
    fs::current_path(elsewhere);
    const ProgramRun run = board_.Run("collect", {".."});
    // The working directory is restored before the first assertion, because a failed ASSERT leaves
    // the test at once.
    fs::current_path(board_.Board().Folder());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(Collect().exitCode, 0);
    EXPECT_EQ(QueryColumn(board_.Database(), "SELECT key FROM board"),
              std::vector<std::string>{fs::canonical(board_.Board().Folder() / "BOARD/DUVO.DAT").string()});
}

// The two collects leave 03/01 to 03/25 and 03/31 to 04/24, 50 days with a hole of 5, against
// which ranges, gaps and the limit of a DAT are checked.
TEST_F(History, RangesCountCalendarDaysAndADatHoldsAtMostTwentyFive) {
    board_.WriteTable(DatedTable(0, 25));
    ASSERT_EQ(Collect().exitCode, 0);
    board_.WriteTable(DatedTable(30, 25));  // 1994-03-26 to 03-30 never collected
    ASSERT_EQ(Collect().exitCode, 0);

    // Counts the listing's lines less its heading. The check inside must be an EXPECT, since
    // ASSERT returns without a value and would not compile in a lambda that returns an int.
    auto days = [&](std::vector<std::string> options) {
        options.insert(options.end(), {"--format", "tsv"});
        const ProgramRun run = board_.Run("history", options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return static_cast<int>(std::count(run.out.begin(), run.out.end(), '\n')) - 1;
    };
    EXPECT_EQ(days({}), 50);
    EXPECT_EQ(days({"--days", "10"}), 10);
    EXPECT_EQ(days({"--days", "30", "--to", "1994-04-04"}), 25);  // 03-06 to 04-04 less the 5 missing days
    // 03/20 to 03/25 gives 6 days and 03/31 one more.
    EXPECT_EQ(days({"--from", "1994-03-20", "--to", "1994-03-31"}), 7);
    // A range with no days in it is an answer and not an error: the heading is printed alone and
    // the exit code is 0.
    EXPECT_EQ(days({"--from", "2020-01-01"}), 0);

    // The days never collected, within a range too.
    const ProgramRun gaps = board_.Run("history", {"--gaps"});
    EXPECT_EQ(gaps.exitCode, 0) << gaps.err;
    EXPECT_EQ(gaps.out, "1994-03-26 to 1994-03-30  (03/26/94 to 03/30/94): 5 days never collected\n"
                        "5 days missing in 1 gap\n");
    EXPECT_EQ(board_.Run("history", {"--gaps", "--from", "1994-03-31"}).out, "no day is missing\n");
    // A gap is cut to the range asked for, so of the five missing days the two from 03/29 on are
    // counted.
    EXPECT_EQ(board_.Run("history", {"--gaps", "--from", "1994-03-29"}).out,
              "1994-03-29 to 1994-03-30  (03/29/94 to 03/30/94): 2 days never collected\n"
              "2 days missing in 1 gap\n");
    EXPECT_EQ(board_.Run("history", {"--gaps", "--to", "1994-03-26"}).out,
              "1994-03-26  (03/26/94): 1 day never collected\n1 day missing in 1 gap\n");
    // The list of gaps has one form of its own, so asking for a format with it is a usage error.
    EXPECT_EQ(board_.Run("history", {"--gaps", "--format", "csv"}).exitCode, 64);

    const std::string dat = (board_.Board().Folder() / "past.dat").string();
    // An explicit range of 50 days is refused rather than shortened to 25, and no file is left
    // behind. Without a range, the command below takes the latest 25 days.
    const ProgramRun tooMany = board_.Run("history", {"--from", "03/01/94", "--dat", dat});
    EXPECT_EQ(tooMany.exitCode, 64);
    EXPECT_TRUE(Contains(tooMany.err, "holds 50 days")) << tooMany.err;
    EXPECT_FALSE(fs::exists(dat));
    ASSERT_EQ(board_.Run("history", {"--dat", dat}).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(dat), TableBytes(DatedTable(30, 25)));
    EXPECT_EQ(board_.Run("history", {"--dat", dat}).exitCode, 2);  // not replaced without --force

    // The first entry spells out its type so that the list's element type can be deduced. Each
    // entry has at least two words, which the failure message below relies on.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--from", "1994-02-30"},
                                                {"--days", "0"},
                                                {"--days", "5", "--from", "1994-03-01"},
                                                {"--from", "1994-03-05", "--to", "1994-03-01"},
                                                {"--from", "2026-13-01"},
                                                {"--to", "13/01/99"},
                                                {"--from", "2026-00-10"},
                                                {"--dat", ""},
                                                {"--format", "xml"}}) {
        const ProgramRun run = board_.Run("history", bad);
        EXPECT_EQ(run.exitCode, 64) << bad[0] << " " << bad[1];
        EXPECT_TRUE(Contains(run.err, "--help")) << run.err;
    }
}

// Checks the listing character for character, then what --dat writes to standard output, to a
// file, and when it is pointed at the database or a folder.
TEST_F(History, TheListingAndTheDatGiveExactlyTheDaysHeld) {
    // The whole listing: the heading's count in words, then three tables
    // within 80 columns, each under the record screen's labels, broken
    // between words, with activity as a percentage.
    const std::string calls =
        "\nCalls and messages\n"
        "                         Tot  Number  Number  Number  # Notes\n"
        "             Percent  Number     New     Pub     Pri       to\n"
        "Date        Activity   Calls   Users   Posts   Posts    Sysop\n";
    const std::string files =
        "\nFiles\n"
        "Date        # Uploads  # Downloads  K Uploads  K Downloads\n";
    const std::string speeds =
        "\nUsers by modem speed\n"
        "            300  1200  2400  9600\n"
        "Date        bps   bps   bps   bps  Other\n";
    struct Case {
        int days;
        std::string text;
    };
    // With a single day there is no Total row. With two, the counts are sums, such as 16 + 32 = 48
    // calls, but activity is the mean of 3.7 and 7.4, 5.55, shown as 5.6.
    for (const Case& c : {
             Case{1, "1 day\n" + calls + "1994-03-01      3.7%      16       1       6       7        1\n" + files +
                         "1994-03-01          8            9     100000       200000\n" + speeds +
                         "1994-03-01    1     2     3     4      5\n"},
             // Activity's total is the days' mean.
             Case{2, "2 days\n" + calls + "1994-03-01      3.7%      16       1       6       7        1\n" +
                         "1994-03-02      7.4%      32       2      12      14        2\n" +
                         "Total           5.6%      48       3      18      21        3\n" + files +
                         "1994-03-01          8            9     100000       200000\n" +
                         "1994-03-02         16           18     200000       400000\n" +
                         "Total              24           27     300000       600000\n" + speeds +
                         "1994-03-01    1     2     3     4      5\n" + "1994-03-02    2     4     6     8     10\n" +
                         "Total         3     6     9    12     15\n"},
         }) {
        HistoryBoardFolder board(c.days);
        board.WriteTable(DatedTable(0, c.days));
        ASSERT_EQ(board.Run("collect").exitCode, 0);
        const ProgramRun run = board.Run("history");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::string key = fs::canonical(board.Board().Folder() / "BOARD/DUVO.DAT").string();
        // The key on a line of its own, under the name and the count.
        std::string text = c.text;
        // The path differs from run to run, so it cannot stand in the table of cases; it is
        // inserted after the first line, the one that ends with the count.
        text.insert(text.find('\n') + 1, key + "\n");
        EXPECT_EQ(run.out, "Night Owl BBS: " + text);
        EXPECT_EQ(board.Run("history", {"--boards"}).out, key + "\tNight Owl BBS\t" + std::to_string(c.days) +
                                                             (c.days == 1 ? " day\n" : " days\n"));
    }

    board_.WriteTable(DatedTable(0, 25));
    ASSERT_EQ(Collect().exitCode, 0);
    // On standard output the table and nothing else; to a file, a summary.
    const ProgramRun piped = board_.Run("history", {"--dat", "-"});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, TableBytes(DatedTable(0, 25)));
    const ProgramRun filed = board_.Run("history", {"--dat", "past.dat", "--days", "3"});
    // Three days do not fill the table, and the file has no count of its own days in the expected
    // bytes, so the summary tells which number the configuration needs.
    EXPECT_EQ(filed.out, "past.dat: 3 days, 03/23/94 to 03/25/94; line 4 of DuvoRead.Cfg should say 3\n");
    // The file has the full table's size whatever the number of days.
    EXPECT_EQ(ReadWholeFile("past.dat").size(), sizeof(DayTable));

    // The history itself, by its name, another spelling or a hard link, is
    // never the file written; nor is a folder, and the message names --dat.
    const std::string before = ReadWholeFile(board_.Database());
    // A hard link has a different name and path but is the same file, so comparing paths would not
    // recognise it.
    fs::create_hard_link(board_.Database(), "linked.sqlite");
    for (const std::string& name : {board_.Database(), std::string("./history.sqlite"), std::string("linked.sqlite")}) {
        // --force allows an existing file to be replaced, but not the database that the days are
        // being read from.
        const ProgramRun run = board_.Run("history", {"--dat", name, "--force"});
        EXPECT_EQ(run.exitCode, 2) << name;
        EXPECT_EQ(run.err, "duvostat: history: " + name +
                               " is the history database itself; --dat names the DUVO.DAT to write, another file\n");
    }
    EXPECT_EQ(ReadWholeFile(board_.Database()), before);
    const ProgramRun folder = board_.Run("history", {"--dat", "BOARD", "--force"});
    EXPECT_TRUE(Contains(folder.err, "BOARD is a folder; --dat names the file to write")) << folder.err;
}

// The table is binary and would garble a terminal, so "-" is refused there. The program is started
// by hand with a pseudo-terminal as its standard output, since that is what it has to detect.
TEST_F(History, ADatIsNeverWrittenOnATerminal) {
    board_.WriteTable(DatedTable(0, 25));
    ASSERT_EQ(Collect().exitCode, 0);
    const std::string program = std::string(DUVO_BUILD_DIR) + "/duvostat";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"history", "--db", board_.Database(), "--dat", "-"},
          std::vector<std::string>{"import", "--format", "tsv", "-o", "-", "/dev/null"}}) {
        test::Pty pty;
        ASSERT_TRUE(pty.Ok());
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(pty.Terminal(), STDOUT_FILENO);
            // The refusal's message is sent elsewhere, so whatever arrives at the terminal below
            // can only have come from standard output.
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDERR_FILENO);
            // execv wants pointers to non-const characters but does not change them. The strings
            // they point to belong to the parent's copied memory and live until the program is
            // replaced.
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            // Reached only if execv fails. The child must leave here, or it would go on running
            // the tests beside its parent; 127 cannot be mistaken for the expected 2.
            _exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // The exit status has a meaning only if the program ended by itself, so that is checked
        // first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << arguments[0];
        EXPECT_EQ(pty.Output(), "") << arguments[0];
    }
}

// Separates two outcomes for the readers: a database with nothing in it yet gives 16, and one that
// has lost its structure gives 11. In both, history and report must explain themselves in their
// own words.
TEST_F(History, AnEmptyOrHalfMadeDatabaseIsNothingToReadOrNotAHistory) {
    auto execute = [&](const char* sql) { ExecuteSql(board_.Database(), sql); };
    // A failed ASSERT in this lambda returns from the lambda alone; the case would then go on to
    // its checks.
    auto collected = [&] {
        board_.WriteTable(DatedTable(0, 25));
        ASSERT_EQ(Collect().exitCode, 0);
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        int exitCode;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"an empty file", [&] { std::ofstream(board_.Database()); }, 16, "no history yet"},
        // A first collect killed before its commit leaves its journal; the
        // reader rolls it back to an empty file.
        {"a first collect killed",
         [&] {
             const pid_t child = ::fork();
             if (child == 0) {
                 sqlite3* db = nullptr;
                 sqlite3_open(board_.Database().c_str(), &db);
                 // The one-page cache makes SQLite write changed pages to the file before any
                 // commit, and so leaves a journal that has to be rolled back.
                 sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN; CREATE TABLE board (id INTEGER PRIMARY KEY); "
                                  "PRAGMA application_id = 1146443343; INSERT INTO board VALUES (1)",
                              nullptr, nullptr, nullptr);
                 // Leaving without sqlite3_close matters: closing would roll the transaction back
                 // and remove the journal that the case is about.
                 _exit(0);
             }
             ::waitpid(child, nullptr, 0);
         },
         16, "no history yet"},
        {"a table dropped", [&] { collected(); execute("DROP TABLE collection"); }, 11, "tables missing"},
        // Bytes 44-47 of the header: a schema format SQLite does not know.
        {"a header SQLite cannot read",
         [&] {
             collected();
             // Opening for both reading and writing keeps the file's contents; opening for writing
             // alone would empty it.
             std::fstream file(board_.Database(), std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(44);
             file.write("\xFF\xFF\xFF\xFF", 4);
         },
         11, "not a history database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(board_.Database());
        fs::remove(board_.Database() + "-checked");
        c.make();
        for (const char* command : {"history", "report"}) {
            std::vector<std::string> options;
            // report needs the name of a folder to write to, while history takes no further
            // argument here.
            if (std::string_view(command) == "report") options.push_back("site");
            const ProgramRun run = board_.Run(command, options);
            EXPECT_EQ(run.exitCode, c.exitCode) << command << ": " << run.err;
            EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
            // SQLite's general error text would tell the user nothing about the file, so it must
            // not come through.
            EXPECT_FALSE(Contains(run.err, "SQL logic error")) << run.err;
        }
        // report has to check the history before it makes its output folder.
        EXPECT_FALSE(fs::exists("site"));
    }
}

// One database can hold several boards. With more than one, a reader asks for a choice instead of
// picking, and accepts the board's name, its key, or the folder it was collected from.
TEST_F(History, SeveralBoardsShareADatabaseAndAreChosenByKeyOrName) {
    board_.WriteTable(DatedTable(0, 3));
    ASSERT_EQ(Collect().exitCode, 0);
    HistoryBoardFolder other(25, "Dial Tone");
    other.WriteTable(DatedTable(100, 2));
    // Run has already given --db, so this second one makes a usage error, and nothing is collected
    // by this line.
    ASSERT_EQ(other.Run("collect", {"--db", board_.Database()}).exitCode, 64);  // --db given twice
    // No folder is named, so collect takes the board in the working directory, which at this point
    // is the second board's folder.
    ASSERT_EQ(test::RunDuvostatProgram({"collect", "--db", board_.Database()}).exitCode, 0);

    const ProgramRun both = board_.Run("history");
    EXPECT_EQ(both.exitCode, stat::kHistoryEmptyExitCode);
    EXPECT_TRUE(Contains(both.err, "holds 2 boards")) << both.err;
    EXPECT_TRUE(Contains(board_.Run("history", {"--boards"}).out, "\tDial Tone\t2 days\n"));
    const ProgramRun named = board_.Run("history", {"--board", "Dial Tone", "--format", "csv"});
    // Dial Tone's two days and the heading make three lines; the first board's three days make
    // four below.
    EXPECT_EQ(std::count(named.out.begin(), named.out.end(), '\n'), 3);
    const std::string key = fs::canonical(board_.Board().Folder() / "BOARD/DUVO.DAT").string();
    const ProgramRun keyed = board_.Run("history", {"--board", key, "--format", "csv"});
    EXPECT_EQ(std::count(keyed.out.begin(), keyed.out.end(), '\n'), 4);
    // The folder collect was given, holding the DuvoRead.Cfg that names the table.
    const ProgramRun configured =
        board_.Run("history", {"--board", board_.Board().Folder().string(), "--format", "csv"});
    EXPECT_EQ(configured.out, keyed.out) << configured.err;
    EXPECT_EQ(board_.Run("history", {"--board", "Nobody"}).exitCode, stat::kHistoryEmptyExitCode);
}

// Six processes collect the same file at the same time. The write lock lets them through one after
// another, and with the default wait none of them may give up.
TEST_F(History, TwoCollectsAtOnceBothSucceed) {
    board_.WriteTable(DatedTable(0, 25));
    constexpr int kCollects = 6;
    std::vector<pid_t> children;
    for (int i = 0; i < kCollects; ++i) {
        const pid_t child = ::fork();
        // The child passes on the program's exit code through _exit, which skips the destructors
        // of the fixture that the parent is still using.
        if (child == 0) _exit(board_.Run("collect", {"--quiet"}).exitCode);
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // The days are stored once, 25 and not 150, while each of the six runs leaves its own
    // collection row, including those that found nothing new.
    EXPECT_EQ(QueryColumn(board_.Database(), "SELECT count(*) FROM day"), std::vector<std::string>{"25"});
    EXPECT_EQ(QueryColumn(board_.Database(), "SELECT count(*) FROM collection"),
              std::vector<std::string>{std::to_string(kCollects)});
}

// A database that the history must refuse, made by `make`, and what each
// command then says; the file is left exactly as it was.
TEST_F(History, RefusesWhatIsNotItsOwnHistoryAndLeavesTheFileAlone) {
    board_.WriteTable(DatedTable(0, 25));
    auto execute = [&](const char* sql) { ExecuteSql(board_.Database(), sql); };
    // Writes plain text under the database's name, so the file lacks even SQLite's header.
    auto writeText = [&](const std::string& text) { std::ofstream(board_.Database(), std::ios::binary) << text; };
    auto damage = [&] {
        ASSERT_EQ(Collect().exitCode, 0);
        std::fstream file(board_.Database(), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(4096 + 8);  // inside the second page, a table's tree
        file.write("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        int exitCode;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"text", [&] { writeText("date,users300\r\n03/01/94,1\r\n"); }, 11, "not an SQLite database"},
        {"other program's", [&] { execute("CREATE TABLE accounts (name TEXT)"); }, 11, "another program's"},
        {"newer", [&] { ASSERT_EQ(Collect().exitCode, 0); execute("PRAGMA user_version = 3"); }, 12,
         "newer duvostat (schema 3"},
        {"damaged", damage, 11, "damaged"},
        // A page cut short reads as zeros: the tables pass quick_check, but
        // their index has lost a row. The file is cut in the index's page,
        // a byte before its end.
        {"damaged: a byte cut off",
         [&] {
             ASSERT_EQ(Collect().exitCode, 0);
             const auto number = [&](const char* sql) { return std::stoul(QueryColumn(board_.Database(), sql).front()); };
             const std::size_t indexPage = number("SELECT rootpage FROM sqlite_schema WHERE name = 'day_by_calendar_date'");
             // Pages are numbered from 1, so page n ends at n times the page size. With 4096-byte
             // pages and an index at page 5 the new size would be 5 * 4096 - 1 = 20479 bytes.
             fs::resize_file(board_.Database(), indexPage * number("PRAGMA page_size") - 1);
         },
         11, "the database is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(board_.Database());
        c.make();
        // Taken after the case has made its file, so the comparison below shows what collect did
        // and nothing else.
        const std::string before = ReadWholeFile(board_.Database());
        const ProgramRun collect = Collect();
        EXPECT_EQ(collect.exitCode, c.exitCode) << collect.err;
        EXPECT_TRUE(Contains(collect.err, c.message)) << collect.err;
        // One line end means one message: SQLite's own errors must not be added below the
        // program's.
        EXPECT_EQ(std::count(collect.err.begin(), collect.err.end(), '\n'), 1) << collect.err;
        EXPECT_EQ(ReadWholeFile(board_.Database()), before);
        // The readers are tried only on the cases whose names do not start with "damaged", so
        // renaming a case changes what it checks.
        if (!std::string_view(c.name).starts_with("damaged")) {
            EXPECT_EQ(board_.Run("history").exitCode, c.exitCode);
            EXPECT_EQ(board_.Run("report", {"site"}).exitCode, c.exitCode);
            EXPECT_FALSE(fs::exists("site"));
        }
    }
}

TEST_F(History, ALockHeldTooLongIsReportedAndNothingIsStored) {
    board_.WriteTable(DatedTable(0, 25));
    ASSERT_EQ(Collect().exitCode, 0);
    // The board's file now has 25 new days, so a collect that got past the lock would show up as
    // 50 days in the final count.
    board_.WriteTable(DatedTable(25, 25));
    sqlite3* db = nullptr;
    sqlite3_open(board_.Database().c_str(), &db);
    // An exclusive lock keeps out readers as well as writers, which is why history and report are
    // expected to fail too.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const char* command : {"collect", "history", "report"}) {
        // With no waiting time the commands report the lock at once instead of trying again.
        std::vector<std::string> options = {"--wait", "0"};
        if (std::string_view(command) == "report") options.push_back("site");
        const ProgramRun run = board_.Run(command, options);
        EXPECT_EQ(run.exitCode, stat::kHistoryLockedExitCode) << command << ": " << run.err;
        EXPECT_TRUE(Contains(run.err, "locked by another program")) << run.err;
    }
    // The lock has to go before the count below, which opens the database through another
    // connection.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(QueryColumn(board_.Database(), "SELECT count(*) FROM day"), std::vector<std::string>{"25"});
}

// A collect killed halfway, its changes already in the file: the next
// reader sees the days as they were before it.
TEST_F(History, AKilledCollectLeavesTheDaysAsTheyWere) {
    board_.WriteTable(DatedTable(0, 25));
    ASSERT_EQ(Collect().exitCode, 0);
    const std::string before = board_.Run("history", {"--format", "csv"}).out;
    const pid_t child = ::fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        // The connection is opened after the fork, within the child, because an SQLite connection
        // must not be carried from one process into another.
        sqlite3_open(board_.Database().c_str(), &db);
        // A one-page cache writes the changed pages to the file at once.
        sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN; DELETE FROM day; UPDATE board SET name = 'x'", nullptr,
                     nullptr, nullptr);
        _exit(0);  // killed: no commit, no rollback
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Without the journal there would be nothing to roll back, and the checks below would pass
    // without testing recovery.
    ASSERT_TRUE(fs::exists(board_.Database() + "-journal"));
    const ProgramRun after = board_.Run("history", {"--format", "csv"});
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(after.out, before);
    // After the reader's recovery the database must also accept writes again.
    EXPECT_EQ(Collect().exitCode, 0);
}

TEST_F(History, AReadOnlyDatabaseIsNotWritten) {
    board_.WriteTable(DatedTable(0, 25));
    ASSERT_EQ(Collect().exitCode, 0);
    fs::permissions(board_.Database(), fs::perms::owner_read);
    // Root writes a read-only file anyway, but not an immutable one.
    const std::string immutable = "chattr +i '" + board_.Database() + "' 2> /dev/null";
    // chattr is tried only for root, as the left side is checked first; where it fails, the test
    // cannot set up its condition and is skipped.
    if (::geteuid() == 0 && std::system(immutable.c_str()) != 0) GTEST_SKIP() << "root, and no chattr here";
    const std::string before = ReadWholeFile(board_.Database());
    board_.WriteTable(DatedTable(25, 25));
    const ProgramRun run = Collect();
    // The mark is taken off before the first check, since an immutable file could not be deleted
    // with the test's folder whatever the result was.
    if (::geteuid() == 0) std::system(("chattr -i '" + board_.Database() + "'").c_str());
    EXPECT_EQ(run.exitCode, stat::kHistoryReadOnlyExitCode) << run.err;
    EXPECT_TRUE(Contains(run.err, "the database is read-only; nothing was stored")) << run.err;
    EXPECT_EQ(ReadWholeFile(board_.Database()), before);
    // A read-only database can still be listed.
    EXPECT_EQ(board_.Run("history", {"--format", "csv"}).exitCode, 0);
}

// Permissions do not hold root back, so the program runs here as an unprivileged user. The message
// must name the place that refused and give the system's reason.
TEST_F(History, AFolderItCannotWriteOrEnterIsNamedWithItsReason) {
    // A folder of the test's own that nobody may read, holding one that
    // nobody may write and one that nobody may enter.
    char folderName[] = "/tmp/duvo-history-denied-XXXXXX";
    ASSERT_NE(::mkdtemp(folderName), nullptr);
    const fs::path folder = folderName;
    // mkdtemp gives the folder to its owner alone. All permissions less writing by group and
    // others is mode 0755, which lets the unprivileged user enter and read.
    fs::permissions(folder, fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
    fs::copy(board_.Board().Folder() / "DuvoRead.Cfg", folder / "DuvoRead.Cfg");
    fs::create_directory(folder / "BOARD");
    board_.Board().WriteDayTable((folder / "BOARD/DUVO.DAT").string(), DatedTable(0, 25));
    fs::permissions(folder / "BOARD/DUVO.DAT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(folder / "read-only");
    fs::permissions(folder / "read-only", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::create_directory(folder / "closed");
    fs::permissions(folder / "closed", fs::perms::none);
    const auto run = [&](std::vector<std::string> arguments) {
        return test::RunDuvostatProgram(arguments, test::RunAs::Unprivileged);
    };
    // Run from the folder: the test's own may not be read by nobody.
    fs::current_path(folder);
    // A trial run tells whether this machine allows the change of user at all, so a failure below
    // can be put down to the folders.
    if (run({"--version"}).exitCode != 0) GTEST_SKIP() << "duvostat cannot run as nobody here";

    const std::string readOnly = (folder / "read-only").string();
    const ProgramRun created = run({"collect", "--db", readOnly + "/history.sqlite", folder.string()});
    EXPECT_EQ(created.exitCode, stat::kHistoryReadOnlyExitCode) << created.err;
    // The folder is named and not the database, because the folder is what refuses the new file.
    EXPECT_EQ(created.err, "duvostat: collect: " + readOnly +
                               ": cannot make the database there (Permission denied); nothing was stored\n");
    EXPECT_TRUE(fs::is_empty(readOnly));

    const std::string closed = (folder / "closed/history.sqlite").string();
    const ProgramRun read = run({"history", "--db", closed});
    // The same closed folder gives two exit codes: a reader reports a general failure, while
    // collect reports a place that it cannot write.
    EXPECT_EQ(read.exitCode, stat::kHistoryFailedExitCode) << read.err;
    EXPECT_EQ(read.err, "duvostat: history: " + closed + ": cannot reach the database (Permission denied)\n");
    const ProgramRun written = run({"collect", "--db", closed, folder.string()});
    EXPECT_EQ(written.exitCode, stat::kHistoryReadOnlyExitCode) << written.err;
    EXPECT_TRUE(Contains(written.err, closed + ": cannot reach the database (Permission denied)")) << written.err;

    fs::current_path(board_.Board().Folder());
    // Removing the tree means listing the closed folder and changing the read-only one, so their
    // permissions are given back first. The working directory was moved out of the tree just
    // above.
    fs::permissions(folder / "closed", fs::perms::owner_all);
    fs::permissions(folder / "read-only", fs::perms::owner_all);
    fs::remove_all(folder);
}

// By default a process that writes past its file size limit is killed by SIGXFSZ. The program must
// survive that, report the write as failed, and leave the stored days as they were.
TEST_F(History, AWritePastTheFileSizeLimitIsReportedAndStoresNothing) {
    board_.WriteTable(DatedTable(0, 25));
    ASSERT_EQ(Collect().exitCode, 0);
    const std::string before = ReadWholeFile(board_.Database());
    board_.WriteTable(DatedTable(25, 25));
    // The child inherits the limit; ours writes nothing while it holds.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Only the soft limit is lowered; the hard one stays, which lets an unprivileged process raise
    // the soft limit again afterwards.
    limited.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const ProgramRun run = Collect();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(run.exitCode, stat::kHistoryFailedExitCode) << "killed by SIGXFSZ? " << run.err;
    EXPECT_EQ(run.err, "duvostat: collect: " + board_.Database() +
                           ": cannot write: File too large (the file size limit, ulimit -f, is 8192 bytes); "
                           "nothing was stored\n");
    EXPECT_EQ(ReadWholeFile(board_.Database()), before);
    // With the limit gone the same collect succeeds, so the failed one left nothing behind that
    // blocks a later run.
    EXPECT_EQ(Collect().exitCode, 0);
}

// The disk fills up halfway through: SQLite's page limit stands in for it.
TEST(HistoryStore, AFullDiskRollsTheWholeCollectBack) {
    HistoryBoardFolder board;
    const DayTable table = DatedTable(0, 25);
    {
        // The block closes the database before its bytes are read for the comparison.
        stat::HistoryDatabase database(board.Database(), stat::HistoryAccess::Write, 0);
        stat::CollectDays(database, {"key", "name", "sysop"}, table.records, "2026-01-01T00:00:00Z");
    }
    const std::string before = ReadWholeFile(board.Database());
    std::vector<DayRecord> many;
    // Starts at 25, 50 and so on up to 2475, so 99 tables of 25 records give 2475 further days.
    for (int first = 25; first < 2500; first += 25) {
        const DayTable more = DatedTable(first, 25);
        many.insert(many.end(), more.records.begin(), more.records.end());
    }
    try {
        stat::HistoryDatabase database(board.Database(), stat::HistoryAccess::Write, 0);
        // SQLite reports a database that reaches this limit with the same error as a full disk.
        // The limit belongs to the connection and is not stored in the file.
        database.Execute("PRAGMA max_page_count = 12");
        stat::CollectDays(database, {"key", "name", "sysop"}, many, "2026-01-02T00:00:00Z");
        // Reached only if no exception came, in which case the test would otherwise pass without
        // having met the limit.
        ADD_FAILURE() << "the collect did not fail";
    } catch (const stat::HistoryFailure& failure) {
        EXPECT_EQ(failure.exitCode, stat::kHistoryDiskFullExitCode);
        EXPECT_TRUE(Contains(failure.message, "the disk is full; nothing was stored")) << failure.message;
    }
    // The exception has already destroyed the database object by now, so the file is compared
    // after the rollback and with the connection closed.
    EXPECT_EQ(ReadWholeFile(board.Database()), before);
    EXPECT_EQ(QueryColumn(board.Database(), "SELECT count(*) FROM day"), std::vector<std::string>{"25"});
}

}  // namespace
}  // namespace duvo
