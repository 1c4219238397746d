#include "bench/history_rows.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "bench/child_process.h"
#include "programs/duvostat/history/history_database.h"
#include "programs/duvostat/history/history_store.h"
#include "programs/duvostat/sheet/sheet_format.h"
#include "tests/support/history_fixture.h"

namespace duvo::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kYears_days = 3650;
constexpr int kRunTimeout_ms = 60000;
constexpr double kAllowedRatio = 2.0;
constexpr double kAllowed_ms = 1000;
constexpr const char* kSqlite = "/usr/bin/sqlite3";

// The ten years, as 146 tables of 25 days each, and the day after them.
std::vector<DayRecord> TenYears() {
    std::vector<DayRecord> days;
    for (int first = 0; first < kYears_days; first += kDayTableDays) {
        const DayTable table = test::DatedTable(first, kDayTableDays);
        days.insert(days.end(), table.records.begin(), table.records.end());
    }
    return days;
}

void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs the program to its end; its time, or nothing when it failed.
std::optional<double> TimedRun(std::vector<std::string> arguments, const fs::path& folder) {
    ChildLaunch launch;
    launch.arguments = std::move(arguments);
    launch.folder = folder;
    const Clock::time_point start = Clock::now();
    const pid_t child = StartChild(launch);
    const int status = WaitForChild(child, kRunTimeout_ms);
    const double elapsed_ms = MillisecondsSince(start);
    return status == 0 ? std::optional<double>(elapsed_ms) : std::nullopt;
}

double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

using Run = std::function<std::optional<double>(int)>;

TableRow Pairs(const std::string& measure, const std::string& anchorName, int pairs, const Run& ours,
               const Run& anchor) {
    const std::string goal = "< 1 s and <= " + FormatRatio(kAllowedRatio) + " anchor";
    std::vector<double> oursTimes, anchorTimes, ratios;
    for (int pair = 0; pair <= pairs; ++pair) {
        const std::optional<double> a = ours(pair);
        const std::optional<double> b = anchor(pair);
        if (!a || !b) {
            std::fprintf(stderr, "bench: %s: %s failed\n", measure.c_str(), a ? anchorName.c_str() : "duvostat");
            return NotMeasuredRow(measure, "a run failed", goal);
        }
        if (pair == 0) continue;  // caches warm
        oursTimes.push_back(*a);
        anchorTimes.push_back(*b);
        ratios.push_back(*a / *b);
    }
    const double ratio = MedianOf(ratios);
    const double ours_ms = MedianOf(oursTimes);
    return TableRow{measure,
                    FormatMilliseconds(ours_ms),
                    FormatMilliseconds(MedianOf(anchorTimes)) + " (" + anchorName + ")",
                    "",
                    FormatRatio(ratio) + " (median of " + std::to_string(pairs) + " pairs)",
                    goal,
                    VerdictOf(ratio <= kAllowedRatio && ours_ms < kAllowed_ms)};
}

}  // namespace

std::vector<TableRow> HistoryRows(const fs::path& buildDir, int pairs) {
    if (access(kSqlite, X_OK) != 0) {
        return {NotMeasuredRow("history: collect into 10 years", "no sqlite3 (Debian package sqlite3)", ""),
                NotMeasuredRow("history: report of 10 years", "no sqlite3 (Debian package sqlite3)", "")};
    }
    char folderTemplate[] = "/tmp/duvoread-bench-history-XXXXXX";
    if (!mkdtemp(folderTemplate)) return {NotMeasuredRow("history", "no temporary folder", "")};
    const fs::path work = folderTemplate;
    const fs::path board = work / "board";
    fs::create_directories(board / "BOARD");
    WriteFile(board / "DuvoRead.Cfg", test::ConfigText("Bench BBS", "Sysop", "BOARD", "25"));

    // Today's file: the last 24 days of the ten years, the last of them
    // updated since, and today.
    DayTable today = test::DatedTable(kYears_days - 24, kDayTableDays);
    today.records[23].totalCalls = static_cast<std::int16_t>(today.records[23].totalCalls + 1);
    WriteFile(board / "BOARD" / "DUVO.DAT", {reinterpret_cast<const char*>(&today), sizeof today});

    const fs::path seed = work / "seed.sqlite";
    const std::vector<DayRecord> years = TenYears();
    {
        stat::HistoryDatabase database(seed.string(), stat::HistoryAccess::Write, 0);
        stat::CollectDays(database, {fs::canonical(board / "BOARD" / "DUVO.DAT").string(), "Bench BBS", "Sysop"},
                          years, "2004-01-01T00:00:00Z");
    }
    WriteFile(work / "today.csv", stat::WriteSheet(today.records, stat::SheetFormat::Csv));
    WriteFile(work / "years.csv", stat::WriteSheet(years, stat::SheetFormat::Csv));

    const std::string duvostat = (buildDir / "duvostat").string();
    auto copyOfSeed = [&](const std::string& name) {
        const fs::path copy = work / name;
        fs::copy_file(seed, copy, fs::copy_options::overwrite_existing);
        return copy.string();
    };

    std::vector<TableRow> rows;
    rows.push_back(Pairs(
        "history: collect a day into 10 years", "sqlite3 .import of its 25 rows", pairs,
        [&](int run) {
            const std::string db = copyOfSeed("ours-" + std::to_string(run) + ".sqlite");
            return TimedRun({duvostat, "collect", "--quiet", "--db", db, board.string()}, work);
        },
        [&](int run) {
            const std::string db = copyOfSeed("anchor-" + std::to_string(run) + ".sqlite");
            return TimedRun({kSqlite, db, ".import --csv today.csv imported"}, work);
        }));
    rows.push_back(Pairs(
        "history: report of 10 years", "sqlite3 .import of the 3650 rows", pairs,
        [&](int run) {
            return TimedRun({duvostat, "report", "--db", seed.string(), (work / ("site-" + std::to_string(run))).string()},
                            work);
        },
        [&](int run) {
            return TimedRun({kSqlite, (work / ("years-" + std::to_string(run) + ".sqlite")).string(),
                             ".import --csv years.csv imported"},
                            work);
        }));
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return rows;
}

}  // namespace duvo::bench
