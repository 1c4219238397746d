/*
 * Makes day tables with real dates, runs the built duvostat as a child process and looks into its
 * SQLite database directly. A HistoryBoardFolder puts its own database path in front of a
 * command's arguments and passes them to the process runner, which collects exit code, output and
 * error text in a ProgramRun. The SQL helpers open and close a connection for each call, so they
 * hold no lock on the database between calls.
 */
#include "tests/support/history_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "programs/duvostat/board_date.h"

extern char** environ;

namespace duvo::test {

namespace {

constexpr long kFirstDay = 8825;  // 1994-03-01, days since 1970-01-01

}  // namespace

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The child writes to files instead of pipes, so a long output cannot fill a pipe and block it
// while this function sits in waitpid. An exit code of -1 means that the program was not started
// or did not exit normally.
ProgramRun RunDuvostatProgram(const std::vector<std::string>& arguments, RunAs user) {
    char folder[] = "/tmp/duvo-history-run-XXXXXX";
    if (::mkdtemp(folder) == nullptr) throw std::runtime_error("mkdtemp");
    const std::string out = std::string(folder) + "/out", err = std::string(folder) + "/err";
    const std::string program = std::string(DUVO_BUILD_DIR) + "/duvostat";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> command = {program};
    // Without root rights the caller is already bound by permission bits, so the program is run
    // directly. The output files are opened before setpriv changes the user, so the program
    // inherits them open although their mode is 0600. The "--" keeps setpriv from reading the
    // program's arguments as its own.
    if (user == RunAs::Unprivileged && ::geteuid() == 0) {
        command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", program};
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of `command`, which must not change until the spawn is
    // done. The null pointer at the end marks where the argument list stops.
    std::vector<char*> argv;
    for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, command.front().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun run;
    if (spawned == 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.out = ReadWholeFile(out);
    run.err = ReadWholeFile(err);
    std::filesystem::remove_all(folder);
    return run;
}

// Day 31 gives "04/01/94". The remainders keep each part to two digits, and DatedTable relies on
// the text being eight characters long.
std::string DateText(int dayNumber) {
    const stat::CalendarDate date = stat::DateOfDayNumber(kFirstDay + dayNumber);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.month % 100, date.day % 100, date.year % 100);
    return text;
}

// A `count` beyond the table's size is cut off there, and records past `count` stay zero.
DayTable DatedTable(int firstDayNumber, int count, int seed) {
    DayTable table{};
    for (int i = 0; i < count && i < kDayTableDays; ++i) {
        DayRecord& record = table.records[static_cast<std::size_t>(i)];
        const int day = firstDayNumber + i;
        const std::string date = DateText(day);
        record.dateLength = 8;
        std::memcpy(record.dateCharacters.data(), date.data(), 8);
        // The remainder keeps the multiples within 16 bits: with seed 1, k is at most 97 and the
        // largest, 16 * k, is 1552. Day 10 gives k = 11, so users1200 is 22, totalCalls 176 and
        // percentActivity 407. Values repeat after 97 days, while the dates go on.
        const int k = (day % 97) + seed;
        record.users300 = static_cast<std::int16_t>(k);
        record.users1200 = static_cast<std::int16_t>(2 * k);
        record.users2400 = static_cast<std::int16_t>(3 * k);
        record.users9600 = static_cast<std::int16_t>(4 * k);
        record.usersOther = static_cast<std::int16_t>(5 * k);
        record.percentActivity = static_cast<std::int16_t>((37 * k) % 1000);
        record.totalCalls = static_cast<std::int16_t>(16 * k);
        record.newUsers = static_cast<std::int16_t>(k % 7);
        record.publicPosts = static_cast<std::int16_t>(6 * k);
        record.privatePosts = static_cast<std::int16_t>(7 * k);
        record.sysopNotes = static_cast<std::int16_t>(k % 3);
        record.reserved31 = static_cast<std::uint16_t>(0xBEEF);
        record.uploads = static_cast<std::int16_t>(8 * k);
        record.downloads = static_cast<std::int16_t>(9 * k);
        record.kbUploaded = 100000 * k;
        record.kbDownloaded = 200000 * k;
    }
    return table;
}

HistoryBoardFolder::HistoryBoardFolder(int dayCount, std::string_view bbsName)
    : board_(ConfigText(bbsName, "J. Doe", "BOARD", std::to_string(dayCount))) {}

ProgramRun HistoryBoardFolder::Run(std::string_view command, std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {std::string(command), "--db", Database()});
    return RunDuvostatProgram(arguments);
}

void ExecuteSql(const std::string& database, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(database.c_str(), &db);
    // The bench links this file without GoogleTest: a failure is thrown,
    // which a test reports as its own.
    const bool done = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // The message is copied before the close, because SQLite's text belongs to the connection.
    const std::string message = done ? std::string() : sqlite3_errmsg(db);
    sqlite3_close(db);
    if (!done) throw std::runtime_error(database + ": " + sql + ": " + message);
}

std::vector<std::string> QueryColumn(const std::string& database, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> values;
    // Read-only mode makes a missing file an error; the default mode would create an empty
    // database.
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, and it still has to be
        // closed.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + database);
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(message);
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        // The text is copied into a string because SQLite's pointer is good only until the next
        // step. A stored text "NULL" looks the same as a missing value here.
        values.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return values;
}

}  // namespace duvo::test
