#pragma once

// What the history tests share: a board in a temporary folder whose days
// have real dates, the built duvostat run on it, and a look into the
// history database with SQLite itself.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/day_record.h"
#include "tests/support/temp_board.h"

namespace duvo::test {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// build/duvostat with `arguments`, in the current folder, with no input.
// Unprivileged runs it as nobody (65534) when the tests run as root, whom
// no permission bit stops.
enum class RunAs { Caller, Unprivileged };
ProgramRun RunDuvostatProgram(const std::vector<std::string>& arguments, RunAs user = RunAs::Caller);

// `count` days from 1994-03-01 on (day k dated MM/DD/YY), each field a
// different multiple of the day's number, so a swapped or shifted field
// shows; `seed` changes every value.
DayTable DatedTable(int firstDayNumber, int count, int seed = 1);

// The date text of day `dayNumber` counted from 1994-03-01 as day 0.
std::string DateText(int dayNumber);

// A board folder with DuvoRead.Cfg naming BOARD and `dayCount` days.
class HistoryBoardFolder {
public:
    explicit HistoryBoardFolder(int dayCount = 25, std::string_view bbsName = "Night Owl BBS");
    void WriteTable(const DayTable& table) const { board_.WriteDayTable("BOARD/DUVO.DAT", table); }
    std::string Database() const { return (board_.Folder() / "history.sqlite").string(); }
    const TempBoard& Board() const { return board_; }

    // duvostat COMMAND --db <this board's database> ARGUMENTS...
    ProgramRun Run(std::string_view command, std::vector<std::string> arguments = {}) const;

private:
    TempBoard board_;
};

// The one-column result of an SQL query on a database file, each row's
// value as text ("NULL" for none).
std::vector<std::string> QueryColumn(const std::string& database, const std::string& sql);

// SQL run on the database as another program would, outside duvostat; a
// failure is the test's.
void ExecuteSql(const std::string& database, const char* sql);

std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace duvo::test
