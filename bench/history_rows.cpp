/*
 * Times duvostat's collect, report and history commands on made-up boards of 1, 10 and 100 years,
 * each beside a command that does comparable work, and turns the timings into table rows.
 * HistoryRows builds the databases and CSV files in one temporary folder, then hands Pairs two
 * callbacks, one for duvostat and one for the anchor; each prepares its own files and returns a
 * time from TimedRun. Pairs judges a row by its default goal, and several rows then get their goal
 * and verdict replaced by one about growth with the span. Databases are filled in inner blocks, so
 * that each is closed before its file is copied or given to a child process. The one-year and
 * ten-year spans run before the longer ones, which are judged against their times.
 */
#include "bench/history_rows.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>

#include "bench/child_process.h"
#include "programs/duvostat/board_date.h"
#include "programs/duvostat/history/history_database.h"
#include "programs/duvostat/history/history_store.h"
#include "programs/duvostat/sheet/sheet_format.h"
#include "tests/support/history_fixture.h"

namespace duvo::bench {
namespace {

namespace fs = std::filesystem;

// A multiple of both 365 and the 25 days of a table: TenYears gets whole tables from it, and
// dividing by 365 gives the "10" in row names.
constexpr int kYears_days = 3650;
constexpr int kRunTimeout_ms = 60000;
// The default allowance of Pairs: ours may take twice the anchor's time. Rows with a tighter or a
// different goal pass their own or replace the verdict.
constexpr double kAllowedRatio = 2.0;
// The limit on the median of our own times, which Pairs applies together with the ratio.
constexpr double kAllowed_ms = 1000;
constexpr const char* kSqlite = "/usr/bin/sqlite3";

// The ten years, as 146 tables of 25 days each, and the day after them.
std::vector<DayRecord> TenYears() {
    // The tables start at day 0, 25, 50 and so on to 3625, so the records join without a gap or an
    // overlap and the last is day 3649.
    std::vector<DayRecord> days;
    for (int first = 0; first < kYears_days; first += kDayTableDays) {
        const DayTable table = test::DatedTable(first, kDayTableDays);
        days.insert(days.end(), table.records.begin(), table.records.end());
    }
    return days;
}

// Writes the bytes as they are, replacing a file of that name. Binary mode matters for DUVO.DAT,
// which is the memory of a DayTable and not text.
void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs the program to its end; its time, or nothing when it failed.
std::optional<double> TimedRun(std::vector<std::string> arguments, const fs::path& folder) {
    // The folder is where relative names in the arguments are looked up, such as today.csv in the
    // sqlite3 commands. The time runs from before the start of the process to its end, so it
    // includes loading the program; copying files beforehand is left to the callers and stays out
    // of it.
    ChildLaunch launch;
    launch.arguments = std::move(arguments);
    launch.folder = folder;
    const Clock::time_point start = Clock::now();
    const pid_t child = StartChild(launch);
    const int status = WaitForChild(child, kRunTimeout_ms);
    const double elapsed_ms = MillisecondsSince(start);
    // Any status but 0 counts as a failure, so a time is never reported for a run that did not
    // succeed.
    return status == 0 ? std::optional<double>(elapsed_ms) : std::nullopt;
}

// A century of days, 1980-01-01 to 2079-12-31: every day a board's two-digit
// years can name, with the fixture's values.
constexpr int kCentury_days = 36525;
// Added to a record's index to get its day number: index 0 is 3652, 1980-01-01, and index 36524 is
// 40176, 2079-12-31.
constexpr long kCenturyFirstDay = 3652;  // 1980-01-01, days since 1970-01-01

// Takes the values from the fixture's ten years over and over and writes new dates into them. The
// modulo keeps the fixture's start day below 3650: the table for first = 3650 has the values of
// day 0 again but dates ten years on. A span that is no multiple of 25 is cut short in its last
// table: 365 days are 14 tables and 15 days of another.
std::vector<DayRecord> Century(int days) {
    std::vector<DayRecord> records;
    for (int first = 0; first < days; first += kDayTableDays) {
        const DayTable table = test::DatedTable(first % kYears_days, kDayTableDays);
        for (int i = 0; i < kDayTableDays && first + i < days; ++i) {
            DayRecord record = table.records[static_cast<std::size_t>(i)];
            const stat::CalendarDate date = stat::DateOfDayNumber(kCenturyFirstDay + first + i);
            char text[16];
            // The date is month, day and the last two digits of the year, so 1980-01-01 becomes
            // 01/01/80 and 2079-12-31 becomes 12/31/79. Exactly those 8 characters are copied; the
            // terminating zero stays behind.
            std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.month, date.day, date.year % 100);
            std::memcpy(record.dateCharacters.data(), text, 8);
            records.push_back(record);
        }
    }
    return records;
}

// Sums over the files of one report's folder, with index.html also kept apart as the overview. The
// overview's numbers stay 0 if there is no such file.
struct FolderBytes {
    double total = 0;
    double gzipped = 0;
    double overview = 0;
    double overviewGzipped = 0;
    int files = 0;
};

// Each file's bytes and what gzip -9 (zlib's deflate at level 9, the gzip
// header left out) makes of them.
FolderBytes BytesOf(const fs::path& folder) {
    FolderBytes bytes;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // On the way in, packed is the room in the buffer, and compressBound gives enough for
        // content that does not shrink at all. compress2 then sets it to the size really used,
        // which is what the sums take.
        uLongf packed = compressBound(content.size());
        std::string out(packed, '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &packed, reinterpret_cast<const Bytef*>(content.data()),
                  content.size(), 9);
        bytes.total += static_cast<double>(content.size());
        bytes.gzipped += static_cast<double>(packed);
        ++bytes.files;
        if (entry.path().filename() == "index.html") {
            bytes.overview = static_cast<double>(content.size());
            bytes.overviewGzipped = static_cast<double>(packed);
        }
    }
    return bytes;
}

// Needs at least one value. It sorts its own copy, so the caller's order is kept; an even count
// gives the mean of the middle two, so 2 and 4 give 3.
double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

using Run = std::function<std::optional<double>(int)>;

// Runs ours and the anchor in turn, so that a slow spell of the machine tends to fall on both
// halves of a pair. `pairs` must be at least 1. The callbacks get the pair's number, from 0 to
// `pairs`, and use it to name files of their own for each run.
TableRow Pairs(const std::string& measure, const std::string& anchorName, int pairs, const Run& ours,
               const Run& anchor, double allowedRatio = kAllowedRatio) {
    const std::string goal = "< 1 s and <= " + FormatRatio(allowedRatio) + " anchor";
    std::vector<double> oursTimes, anchorTimes, ratios;
    for (int pair = 0; pair <= pairs; ++pair) {
        const std::optional<double> a = ours(pair);
        const std::optional<double> b = anchor(pair);
        // One failed run ends the whole row, even in the warming pair, since a median of what is
        // left would not be comparable. If both failed, duvostat is the one named.
        if (!a || !b) {
            std::fprintf(stderr, "bench: %s: %s failed\n", measure.c_str(), a ? anchorName.c_str() : "duvostat");
            return NotMeasuredRow(measure, "a run failed", goal);
        }
        if (pair == 0) continue;  // caches warm
        oursTimes.push_back(*a);
        anchorTimes.push_back(*b);
        ratios.push_back(*a / *b);
    }
    // The median of the pairs' ratios, not the ratio of the two medians shown. With ours at 10, 20
    // and 30 ms and the anchor at 10, 10 and 30 ms the ratios are 1, 2 and 1, so the row says 1,
    // though the medians 20 and 10 would give 2.
    const double ratio = MedianOf(ratios);
    const double ours_ms = MedianOf(oursTimes);
    return TableRow{measure,
                    FormatMilliseconds(ours_ms),
                    FormatMilliseconds(MedianOf(anchorTimes)) + " (" + anchorName + ")",
                    "",
                    FormatRatio(ratio) + " (median of " + std::to_string(pairs) + " pairs)",
                    goal,
                    VerdictOf(ratio <= allowedRatio && ours_ms < kAllowed_ms)};
}

}  // namespace

std::vector<TableRow> HistoryRows(const fs::path& buildDir, int pairs) {
    // Without sqlite3 there is no anchor, so nothing is built or run and the rows only say why.
    if (access(kSqlite, X_OK) != 0) {
        return {NotMeasuredRow("history: collect into 10 years", "no sqlite3 (Debian package sqlite3)", ""),
                NotMeasuredRow("history: report of 10 years", "no sqlite3 (Debian package sqlite3)", ""),
                NotMeasuredRow("history: collect a day into 100 years", "no sqlite3 (Debian package sqlite3)", "")};
    }
    // mkdtemp writes the folder's real name over the X's, so this has to be an array that can be
    // changed, not a pointer to a literal.
    char folderTemplate[] = "/tmp/duvoread-bench-history-XXXXXX";
    if (!mkdtemp(folderTemplate)) return {NotMeasuredRow("history", "no temporary folder", "")};
    const fs::path work = folderTemplate;
    const fs::path board = work / "board";
    fs::create_directories(board / "BOARD");
    WriteFile(board / "DuvoRead.Cfg", test::ConfigText("Bench BBS", "Sysop", "BOARD", "25"));

    // Today's file: the last 24 days of the ten years, the last of them
    // updated since, and today.
    DayTable today = test::DatedTable(kYears_days - 24, kDayTableDays);
    // The table starts at day 3626, so record 23 is day 3649, the last one the seed holds, and
    // record 24 is day 3650, which is new. A collect thus meets 23 days it knows, one changed and
    // one to add.
    today.records[23].totalCalls = static_cast<std::int16_t>(today.records[23].totalCalls + 1);
    WriteFile(board / "BOARD" / "DUVO.DAT", {reinterpret_cast<const char*>(&today), sizeof today});

    // Filled once and then copied for each run, so that every timed collect starts from the same
    // ten years and not from what an earlier run left.
    const fs::path seed = work / "seed.sqlite";
    const std::vector<DayRecord> years = TenYears();
    {
        stat::HistoryDatabase database(seed.string(), stat::HistoryAccess::Write, 0);
        // canonical throws for a path that does not exist, so DUVO.DAT has to be written before
        // this.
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
            // The copy is made before TimedRun starts its clock, here and in the anchor, so
            // neither side's time includes it.
            const std::string db = copyOfSeed("ours-" + std::to_string(run) + ".sqlite");
            return TimedRun({duvostat, "collect", "--quiet", "--db", db, board.string()}, work);
        },
        [&](int run) {
            const std::string db = copyOfSeed("anchor-" + std::to_string(run) + ".sqlite");
            return TimedRun({kSqlite, db, ".import --csv today.csv imported"}, work);
        }));
    // The report of 10 and of 100 years, beside sqlite3 reading the same
    // rows (its own query of every day, to /dev/null) and writing them
    // (.import of their CSV), with the site's bytes.
    // The report writes a page a month and a year and the data of every
    // day, far more than the anchors' rows, so its goal is its own: under a
    // second for 10 years, and no faster growth than the days'.
    std::optional<double> tenYears_ms;
    // Replaces the goal and verdict Pairs gave a report row. With the ten years at 300 ms, a
    // hundred years may take up to 3600 ms. Both rows of the ten years store their time and the
    // later one stands, so the two rows of a hundred years are judged against that one.
    const auto FinishReportRow = [](TableRow& row, int span_days, std::optional<double>& tenYears) {
        const double ours_ms = std::strtod(row.ours.c_str(), nullptr);
        if (span_days == kYears_days) {
            tenYears = ours_ms;
            row.goal = "< 1 s";
            row.verdict = VerdictOf(ours_ms < kAllowed_ms);
        } else if (tenYears) {
            const double growth = ours_ms / *tenYears;
            row.goal = "<= 12x the 10 years' (the days grow 10x)";
            row.ratio += ", " + FormatRatio(growth) + " the 10 years'";
            row.verdict = VerdictOf(growth <= 12);
        }
    };
    // Only the configuration goes in here for now. BOARD/DUVO.DAT comes with the collect rows
    // further down; until then its path serves only as the board's identity in the databases.
    fs::create_directories(work / "century");
    WriteFile(work / "century" / "DuvoRead.Cfg", test::ConfigText("Bench BBS", "Sysop", "BOARD", "25"));
    for (const int span_days : {kYears_days, kCentury_days}) {
        // Whole division: 36525 / 365 gives 100, the days left over from leap years being dropped.
        const std::string years = std::to_string(span_days / 365);
        const fs::path db = work / ("span-" + years + ".sqlite");
        const std::vector<DayRecord> days = Century(span_days);
        {
            stat::HistoryDatabase database(db.string(), stat::HistoryAccess::Write, 0);
            stat::CollectDays(database, {(work / "century/BOARD/DUVO.DAT").string(), "Bench BBS", "Sysop"}, days,
                              "2080-01-01T00:00:00Z");
        }
        const fs::path csv = work / ("span-" + years + ".csv");
        WriteFile(csv, stat::WriteSheet(days, stat::SheetFormat::Csv));
        const auto report = [&](int run) {
            // A new folder each time: every file written, none kept from before.
            return TimedRun({duvostat, "report", "--db", db.string(),
                             (work / ("site-" + years + "-" + std::to_string(run))).string()},
                            work);
        };
        // A hundred years take longer per run, so they get a quarter of the pairs but at least
        // one: 11 pairs become 2, and 3 become 1.
        const int spanPairs = span_days > kYears_days ? std::max(1, pairs / 4) : pairs;
        rows.push_back(Pairs("history: report of " + years + " years", "sqlite3's query of its " +
                                 std::to_string(span_days) + " rows",
                             spanPairs, report, [&](int) {
                                 // The shell is there for the redirection to /dev/null, which
                                 // sqlite3 given as a plain argument list would not do. The single
                                 // quotes keep the path and the query each one argument.
                                 return TimedRun({"/bin/sh", "-c",
                                                  std::string(kSqlite) + " '" + db.string() +
                                                      "' 'SELECT * FROM day' > /dev/null"},
                                                 work);
                             }));
        FinishReportRow(rows.back(), span_days, tenYears_ms);
        rows.push_back(Pairs("history: report of " + years + " years", "sqlite3 .import of the " +
                                 std::to_string(span_days) + " rows",
                             spanPairs, [&](int run) { return report(1000 + run); }, [&](int run) {
                                 return TimedRun({kSqlite, (work / ("import-" + years + "-" + std::to_string(run) +
                                                                    ".sqlite")).string(),
                                                  ".import --csv " + csv.string() + " imported"},
                                                 work);
                             }));
        FinishReportRow(rows.back(), span_days, tenYears_ms);
        // Run 1 is the first pair that counts, and it exists even when spanPairs is 1.
        const FolderBytes site = BytesOf(work / ("site-" + years + "-1"));
        const double sqliteBytes = static_cast<double>(fs::file_size(db));
        // The verdict rests on the overview page alone, at most just under 102400 bytes before
        // compression. The site's total and its ratio to the database are shown but not judged.
        rows.push_back(TableRow{"history: the site of " + years + " years, " + std::to_string(site.files) + " files",
                                FormatBytes(site.total) + ", " + FormatBytes(site.gzipped) + " gzipped",
                                FormatBytes(sqliteBytes) + " (the database), " + FormatBytes(static_cast<double>(fs::file_size(csv))) + " (CSV)",
                                "",
                                FormatRatio(site.total / sqliteBytes) + " the database",
                                "overview " + FormatBytes(site.overview) + " (" + FormatBytes(site.overviewGzipped) +
                                    " gzipped), under 100 KB",
                                VerdictOf(site.overview < 100 * 1024)});
    }
    // The report as the sysop runs it, after each day's collect, into the
    // folder of yesterday's report: each run puts the site back at
    // yesterday's history (a report of its own, not timed), then times the
    // report of today's, beside a report of today's into a new folder. The
    // goal is flatness: at most 1.2x the report's time at one year. A day's
    // collect changes the 10-day picture, whose zopfli (about 0.25 s, on a
    // thread of its own) hides the pages' own growth; so the same again
    // with a day of the past changed instead, which leaves the picture as
    // it was and shows what the pages cost.
    std::optional<double> oneYear_ms[2];
    const stat::BoardIdentity benchBoard{(work / "century/BOARD/DUVO.DAT").string(), "Bench BBS", "Sysop"};
    for (const int span_days : {365, kYears_days, kCentury_days}) {
        const std::string years = std::to_string(span_days / 365);
        const std::vector<DayRecord> days = Century(span_days);
        const fs::path before = work / ("daily-" + years + "-before.sqlite");
        const fs::path after = work / ("daily-" + years + "-after.sqlite");
        const fs::path past = work / ("daily-" + years + "-past.sqlite");
        {
            stat::HistoryDatabase database(before.string(), stat::HistoryAccess::Write, 0);
            // All days but the last: the history as yesterday's collect would have left it.
            stat::CollectDays(database, benchBoard, std::span(days).first(days.size() - 1), "2079-12-30T23:50:00Z");
        }
        fs::copy_file(before, after, fs::copy_options::overwrite_existing);
        {
            stat::HistoryDatabase database(after.string(), stat::HistoryAccess::Write, 0);
            // The last 25 days, as a board's file would hold them: 24 are in the database already
            // and one is new.
            stat::CollectDays(database, benchBoard, std::span(days).last(kDayTableDays), "2079-12-31T23:50:00Z");
        }
        fs::copy_file(after, past, fs::copy_options::overwrite_existing);
        {
            // A day half way through the history, its calls set right.
            std::vector<DayRecord> changed(days.begin() + span_days / 2, days.begin() + span_days / 2 + 1);
            changed[0].totalCalls = static_cast<std::int16_t>(changed[0].totalCalls + 1);
            stat::HistoryDatabase database(past.string(), stat::HistoryAccess::Write, 0);
            stat::CollectDays(database, benchBoard, changed, "2080-01-01T06:00:00Z");
        }
        const fs::path site = work / ("daily-" + years);
        const auto reportOf = [&](const fs::path& db, const fs::path& folder) {
            return TimedRun({duvostat, "report", "--db", db.string(), folder.string()}, work);
        };
        // Half the pairs for the hundred years but at least 3, so 11 become 5 and 3 stay 3.
        const int spanPairs = span_days > kYears_days ? std::max(3, pairs / 2) : pairs;
        const std::string span = years + (years == "1" ? " year" : " years");
        // Each kind names the database the site is first put back to and the one whose report is
        // timed. The order counts: the check after the loop takes the first as the day's row and
        // the second as the pages' row.
        const std::pair<const char*, std::pair<const fs::path*, const fs::path*>> kinds[] = {
            {" after a day's collect, into its site", {&before, &after}},
            {" after a past day changed (the picture as it was), into its site", {&after, &past}}};
        for (std::size_t kind = 0; kind < 2; ++kind) {
            const fs::path& from = *kinds[kind].second.first;
            const fs::path& to = *kinds[kind].second.second;
            TableRow row = Pairs(
                "history: report of " + span + kinds[kind].first, "report of the same into a new folder", spanPairs,
                [&](int) -> std::optional<double> {
                    // The time of this first report is dropped and only its success is used. It
                    // has to run in each pair, because the run before left the site at the newer
                    // history and the timed report would then have nothing to catch up on.
                    if (!reportOf(from, site)) return std::nullopt;
                    return reportOf(to, site);
                },
                [&](int run) {
                    const fs::path folder = work / ("daily-full-" + years + "-" + std::to_string(run));
                    const std::optional<double> elapsed = reportOf(to, folder);
                    // The folder goes once the clock has stopped, so full sites do not pile up
                    // over the runs. A failure to remove it does not fail the run.
                    std::error_code ignored;
                    fs::remove_all(folder, ignored);
                    return elapsed;
                });
            // A failed row has no time to read, so it keeps its own verdict and never becomes the
            // base.
            if (row.verdict != Verdict::NotMeasured) {
                // The time is read back from the row's text: strtod takes the number at the front
                // and stops at the unit. The text must go on starting with plain milliseconds for
                // this to hold.
                const double ours_ms = std::strtod(row.ours.c_str(), nullptr);
                // The one-year row becomes its own base, with a ratio of 1. If it took 200 ms, the
                // longer spans may take up to 240 ms.
                if (span_days == 365) oneYear_ms[kind] = ours_ms;
                row.goal = "<= 1.20x the 1 year's (flat)";
                if (oneYear_ms[kind]) {
                    row.ratio += ", " + FormatRatio(ours_ms / *oneYear_ms[kind]) + " the 1 year's";
                    row.verdict = VerdictOf(ours_ms / *oneYear_ms[kind] <= 1.2);
                }
            }
            rows.push_back(row);
        }
        // The day's row is flat only if the pages are: the picture's time
        // must not stand for theirs.
        TableRow& daily = rows[rows.size() - 2];
        const TableRow& pages = rows.back();
        // A pages row that was not measured counts against the day's row as well, since then
        // nothing shows that the pages are flat.
        if (daily.verdict == Verdict::Holds && pages.verdict != Verdict::Holds) {
            daily.verdict = Verdict::Misses;
            daily.goal += ", the pages too (next row)";
        }
    }
    // `history` of every day, as CSV, beside sqlite3 writing the same rows
    // as CSV in the same order: both to /dev/null, so neither pays for a
    // reader.
    for (const int span_days : {365, kYears_days, kCentury_days}) {
        const std::string years = std::to_string(span_days / 365);
        const fs::path db = work / ("listing-" + years + ".sqlite");
        {
            stat::HistoryDatabase database(db.string(), stat::HistoryAccess::Write, 0);
            stat::CollectDays(database, {(work / "century/BOARD/DUVO.DAT").string(), "Bench BBS", "Sysop"},
                              Century(span_days), "2080-01-01T00:00:00Z");
        }
        // Both sides read the one database, so no copy is made for each run. The allowance is 1.5
        // times the anchor here, and the limit of one second applies to every span, a hundred
        // years included.
        rows.push_back(Pairs(
            "history: all days of " + years + (years == "1" ? " year" : " years") + ", csv",
            "sqlite3 -csv select of its " + std::to_string(span_days) + " rows", pairs,
            [&](int) { return TimedRun({duvostat, "history", "--db", db.string(), "--format", "csv"}, work); },
            [&](int) {
                return TimedRun({kSqlite, "-csv", db.string(), "SELECT * FROM day ORDER BY calendar_date"}, work);
            },
            1.5));
    }
    // A collect a day into a hundred years, as cron runs it: the file is as
    // yesterday's collect left it and checked it (FILE-checked beside it), so
    // today's reads none of it again; and the same after another program
    // wrote the file in between, when collect checks it whole.
    const std::vector<DayRecord> century = Century(kCentury_days);
    // Makes a board's file from 25 days of the century, starting at index `first`; there must be
    // 25 left from there. The table starts out zeroed, so anything in it besides the records has a
    // fixed value.
    auto tableOf = [&](std::size_t first) {
        DayTable table{};
        std::copy_n(century.begin() + static_cast<std::ptrdiff_t>(first), kDayTableDays, table.records.begin());
        return table;
    };
    const DayTable yesterday = tableOf(century.size() - kDayTableDays - 1);
    const DayTable centuryToday = tableOf(century.size() - kDayTableDays);
    const fs::path centuryBoard = work / "century";
    const fs::path centurySeed = work / "century-seed.sqlite";
    fs::create_directories(centuryBoard / "BOARD");
    // Written before the seed is filled, because canonical needs the file to be there.
    WriteFile(centuryBoard / "BOARD" / "DUVO.DAT", {reinterpret_cast<const char*>(&yesterday), sizeof yesterday});
    {
        stat::HistoryDatabase database(centurySeed.string(), stat::HistoryAccess::Write, 0);
        stat::CollectDays(database,
                          {fs::canonical(centuryBoard / "BOARD" / "DUVO.DAT").string(), "Bench BBS", "Sysop"},
                          std::span(century).first(century.size() - 1), "2079-12-30T00:00:00Z");
    }
    WriteFile(work / "century-today.csv", stat::WriteSheet(centuryToday.records, stat::SheetFormat::Csv));
    // Copies the seed, collects yesterday's file untimed, lets sqlite3 write to the database if
    // asked, then puts today's file in place and times the second collect. Only that last time is
    // returned; the steps before it just have to succeed.
    const auto collectAfterYesterday = [&](int run, bool writtenByOther) -> std::optional<double> {
        const fs::path db = work / ("century-" + std::to_string(run) + ".sqlite");
        fs::copy_file(centurySeed, db, fs::copy_options::overwrite_existing);
        // Both rows below use the same database names, so the second row would otherwise find the
        // mark the first left beside a file that has since been replaced. Removing a file that is
        // not there is no error.
        fs::remove(db.string() + "-checked");
        const std::vector<std::string> collect = {duvostat, "collect", "--quiet", "--db", db.string(),
                                                  centuryBoard.string()};
        WriteFile(centuryBoard / "BOARD" / "DUVO.DAT", {reinterpret_cast<const char*>(&yesterday), sizeof yesterday});
        if (!TimedRun(collect, work)) return std::nullopt;
        // The update goes through a process of its own, after the first collect has ended, so it
        // falls between the two collects.
        if (writtenByOther && !TimedRun({kSqlite, db.string(), "UPDATE board SET sysop = X'4F74686572'"}, work)) {
            return std::nullopt;
        }
        WriteFile(centuryBoard / "BOARD" / "DUVO.DAT",
                  {reinterpret_cast<const char*>(&centuryToday), sizeof centuryToday});
        return TimedRun(collect, work);
    };
    // Starts from the plain seed, with no collect before it: the import is timed alone, into a
    // database with the same hundred years less a day.
    const auto importToday = [&](int run) {
        const fs::path db = work / ("century-anchor-" + std::to_string(run) + ".sqlite");
        fs::copy_file(centurySeed, db, fs::copy_options::overwrite_existing);
        return TimedRun({kSqlite, db.string(), ".import --csv century-today.csv imported"}, work);
    };
    rows.push_back(Pairs("history: collect a day into 100 years", "sqlite3 .import of its 25 rows", pairs,
                         [&](int run) { return collectAfterYesterday(run, false); }, importToday, 1.1));
    // The full check reads all 100 years, so its goal is the second alone.
    TableRow rechecked =
        Pairs("history: the same, the file written by another program since", "sqlite3 .import of its 25 rows",
              pairs, [&](int run) { return collectAfterYesterday(run, true); }, importToday);
    // The ratio to the import stays in the row for comparison, but the verdict Pairs based on it
    // is replaced. A row whose run failed keeps its verdict.
    rechecked.goal = "< 1 s";
    if (rechecked.verdict != Verdict::NotMeasured) {
        rechecked.verdict = VerdictOf(std::strtod(rechecked.ours.c_str(), nullptr) < kAllowed_ms);
    }
    rows.push_back(rechecked);

    std::error_code ignored;
    // With an error code instead of an exception, a folder that cannot be removed does not cost
    // the caller the rows already measured.
    fs::remove_all(work, ignored);
    return rows;
}

}  // namespace duvo::bench
