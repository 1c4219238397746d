// Any 1125 bytes as DUVO.DAT and any bytes after them as the board's name,
// sysop and day count, collected into a fresh history database.
//
// The collect either stores the board or, for a board the viewer stops on
// (a day count that is not a number), stores nothing and gives the viewer's
// error number. Stored, the history reads back every non-empty day of the
// configured ones under its date text, the later of two days with the same
// text winning, each the exact 45 bytes; and the readers (the listing,
// each sheet format, the web page) take what was stored. A second collect of
// the same file changes nothing.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/day_record.h"
#include "core/reader_config.h"
#include "fuzz/fuzz_folder.h"
#include "fuzz/fuzz_script.h"
#include "programs/duvostat/commands.h"
#include "programs/duvostat/day_findings.h"
#include "programs/duvostat/history_database.h"
#include "programs/duvostat/history_report.h"
#include "programs/duvostat/history_store.h"
#include "programs/duvostat/history_text.h"
#include "programs/duvostat/sheet_format.h"

namespace duvo::fuzz {
namespace {

namespace fs = std::filesystem;

// The configuration's text lines cannot hold a line end or a Ctrl-Z.
std::string Line(std::string_view bytes) {
    std::string line;
    for (const char c : bytes) {
        if (c != '\r' && c != '\n' && c != '\x1a') line += c;
    }
    return line;
}

int Collect(const std::string& database, const fs::path& folder) {
    const std::string folderText = folder.string();
    const std::string_view arguments[] = {"--db", database, "--quiet", folderText};
    return stat::RunCollect(arguments);
}

// What the history must hold: the non-empty configured days by date text.
std::map<std::string, DayRecord> ExpectedDays(const DayTable& table, int dayCount) {
    std::map<std::string, DayRecord> days;
    for (int day = 1; day <= std::max(dayCount, 1); ++day) {
        const DayRecord& record = table.Day(day);
        if (!stat::IsEmptyDay(record)) days[std::string(record.Date())] = record;
    }
    return days;
}

void ReadBack(const std::string& database, const std::map<std::string, DayRecord>& expected) {
    stat::HistoryDatabase history(database, stat::HistoryAccess::Read, 0);
    const stat::HistoryBoard board = stat::ChooseBoard(history, std::nullopt);
    const std::vector<stat::HistoryDay> days = stat::ReadDays(history, board);
    Require(days.size() == expected.size(), "the history holds another number of days");
    std::vector<DayRecord> records;
    for (const stat::HistoryDay& day : days) {
        const auto found = expected.find(day.dateText);
        Require(found != expected.end(), "a day the file did not hold");
        Require(std::memcmp(&found->second, &day.record, sizeof day.record) == 0, "a day's bytes changed");
        records.push_back(day.record);
    }
    for (std::size_t i = 1; i < days.size(); ++i) {
        Require(!days[i].date || (days[i - 1].date && *days[i - 1].date < *days[i].date),
                "days out of calendar order");
    }
    stat::HistoryText(board, days);
    for (const auto format : {stat::SheetFormat::Csv, stat::SheetFormat::Tsv, stat::SheetFormat::Json}) {
        stat::WriteSheet(records, format);
    }
    const std::string html = stat::ReportHtml(board, days, "now");
    Require(html.find("<script") == std::string::npos, "board text became markup");
}

}  // namespace
}  // namespace duvo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace duvo;
    using namespace duvo::fuzz;
    // The viewer's report for a board it stops on goes to standard output.
    static const bool quiet = [] {
        const int null = ::open("/dev/null", O_WRONLY);
        return null >= 0 && ::dup2(null, STDOUT_FILENO) >= 0;
    }();
    (void)quiet;
    if (size < kDayTable_bytes) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view tail = bytes.substr(kDayTable_bytes);
    const std::size_t firstEnd = std::min(tail.find('\r'), tail.size());
    const std::size_t secondEnd = std::min(tail.find('\r', firstEnd + 1), tail.size());
    const std::string name = Line(tail.substr(0, firstEnd));
    const std::string sysop = Line(tail.substr(std::min(firstEnd + 1, tail.size()), secondEnd - std::min(firstEnd + 1, tail.size())));
    const std::string_view count = tail.substr(std::min(secondEnd + 1, tail.size()));

    const fs::path folder = FuzzFolder() / "board";
    fs::create_directories(folder / "DATA");
    WriteWholeFile(folder / "DATA" / "DUVO.DAT", bytes.substr(0, kDayTable_bytes));
    WriteWholeFile(folder / "DuvoRead.Cfg", name + "\r\n" + sysop + "\r\nDATA\r\n" + std::string(count));
    const std::string database = (FuzzFolder() / "history.sqlite").string();
    std::error_code ignored;
    fs::remove(database, ignored);

    const int exitCode = Collect(database, folder);
    if (exitCode != 0) {
        Require(exitCode == 106, "a collect failed for another reason than the day count");
        Require(!fs::exists(database), "a board the viewer stops on made a database");
        return 0;
    }
    DayTable table;
    std::memcpy(&table, bytes.data(), sizeof table);
    // The day count as the viewer reads it: the collect stored the days it
    // gives, so the history is checked against the same reader.
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    const ReaderConfig config = LoadConfiguration();
    fs::current_path(previous);
    const auto expected = ExpectedDays(table, config.dayCount);
    ReadBack(database, expected);

    Require(Collect(database, folder) == 0, "the second collect failed");
    ReadBack(database, expected);
    return 0;
}
