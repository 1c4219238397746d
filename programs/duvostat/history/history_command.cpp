// duvostat history: the days the history holds, listed or written back as
// a DUVO.DAT.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "programs/duvostat/board_date.h"
#include "core/dos_path.h"
#include "programs/duvostat/board_file.h"
#include "programs/duvostat/history/history_command_line.h"
#include "programs/duvostat/history/history_database.h"
#include "programs/duvostat/history/history_periods.h"
#include "programs/duvostat/history/history_store.h"
#include "programs/duvostat/history/history_text.h"
#include "programs/duvostat/pc_text.h"
#include "programs/duvostat/sheet/sheet_format.h"
#include "programs/duvostat/tool_output.h"

namespace duvo::stat {

namespace {

constexpr std::string_view kHistoryHelp =
    "Usage: duvostat history [--board KEY] [--from DATE] [--to DATE] [--days N]\n"
    "                        [--by day|week|month|year] [--format text|csv|tsv|json]\n"
    "                        [--dat FILE [--force]]\n"
    "       duvostat history --gaps [--board KEY] [--from DATE] [--to DATE] [--days N]\n"
    "       duvostat history --boards\n"
    "\n"
    "Lists the days the history holds for a board, in calendar order: as\n"
    "text, three tables within 80 columns under the record screen's labels;\n"
    "as csv, tsv or json, the columns of export. Days whose date is not\n"
    "MM/DD/YY come last, and only when no range is given.\n"
    "\n"
    "  --board KEY     the board: its key (the path of its DUVO.DAT), its\n"
    "                  DUVO.DAT, its folder, or its name; needed when the\n"
    "                  history holds several\n"
    "  --from DATE     the first day, YYYY-MM-DD or MM/DD/YY\n"
    "  --to DATE       the last day\n"
    "  --days N        the N calendar days up to --to, or up to the latest day\n"
    "  --by PERIOD     add the days up by day, week (ISO 8601, Monday to\n"
    "                  Sunday), month or year, with totals; a period counts\n"
    "                  its days never collected, not as zeros\n"
    "  --format F      text (the default), csv, tsv or json\n"
    "  --dat FILE      write the days instead as a 1125-byte DUVO.DAT, for the\n"
    "                  viewer: at most 25 days; without a range, the last 25\n"
    "  --force         replace FILE when it exists\n"
    "  --gaps          list instead the calendar days that were never collected,\n"
    "                  between the board's first day and its last\n"
    "  --boards        list the boards the history holds\n"
    "  --db FILE       the history database (see collect)\n"
    "  --wait SECONDS  how long to wait for a lock (default 10)\n"
    "  --help          show this help\n";

// The entries marked true carry a value, read with Value; the others are switches, asked for with
// Has.
constexpr OptionSpec kHistoryOptions[] = {{"db", 0, true},     {"wait", 0, true},   {"board", 0, true},
                                          {"from", 0, true},   {"to", 0, true},     {"days", 0, true},
                                          {"format", 0, true}, {"dat", 0, true},    {"force", 0, false},
                                          {"boards", 0, false}, {"gaps", 0, false},  {"by", 0, true}};

// The option's day, or nothing when it was not given. Both spellings are tried, the ISO one first;
// a text that is neither is a usage error that quotes it.
std::optional<CalendarDate> DateOption(const CommandLine& commandLine, std::string_view name) {
    const std::optional<std::string> text = commandLine.Value(name);
    if (!text) return std::nullopt;
    if (auto date = ParseIsoDate(*text)) return date;
    if (auto date = ParseBoardDate(*text)) return date;
    throw Failure{"--" + std::string(name) + " takes a day as YYYY-MM-DD or MM/DD/YY, not " + QuoteForMessage(*text),
                  true};
}

// The range as it was typed. `days` stays a count here, because turning it into a first day can
// need the board's latest day, which only the database knows; FilterOf does that later.
struct DayRange {
    std::optional<CalendarDate> from;
    std::optional<CalendarDate> to;
    std::optional<int> days;
    bool Given() const { return from || to || days; }
};

// Makes the checks that need no database, so a contradictory range fails before one is opened.
DayRange RangeOptions(const CommandLine& commandLine) {
    DayRange range{DateOption(commandLine, "from"), DateOption(commandLine, "to"), std::nullopt};
    if (const auto days = commandLine.Value("days")) range.days = ParseOptionNumber("days", *days, 1, 1000000);
    if (range.days && range.from) throw Failure{"--days counts back from --to; it does not go with --from", true};
    // Equal ends pass: --from and --to on the same date are a range of one day.
    if (range.from && range.to && *range.to < *range.from) throw Failure{"--to is before --from", true};
    return range;
}

// The days the range takes; --days counts back from --to, or from the
// latest day the board has.
DayFilter FilterOf(HistoryDatabase& database, const HistoryBoard& board, const DayRange& range) {
    // The empty filter also lets through days without a calendar day; the `true` below leaves them
    // out, as they cannot be placed in a range.
    if (!range.Given()) return {};
    DayFilter filter{true, range.from, range.to};
    if (range.days) {
        // Both ends count, hence the + 1: --days 7 with --to 1995-03-10 starts at 1995-03-04. If
        // the board has no latest date to count from, the filter stays without ends but still
        // takes dated days only.
        if (!filter.to) filter.to = LatestDate(database, board);
        if (filter.to) filter.from = DateOfDayNumber(DayNumber(*filter.to) - *range.days + 1);
    }
    return filter;
}

// The output file is never the history it is made from, whatever name
// reaches it: replacing it would lose every day past the 25.
void RefuseTheDatabase(const std::string& file, const HistoryDatabase& database) {
    // Compares device and inode instead of names, so a symbolic or hard link to the database is
    // recognized too. When either file cannot be looked up, as with an output that does not exist
    // yet, there is nothing to compare.
    struct stat output {};
    struct stat history {};
    if (file == "-" || ::stat(ResolveDosPath(file).c_str(), &output) != 0 ||
        ::stat(database.Path().c_str(), &history) != 0) {
        return;
    }
    if (output.st_dev == history.st_dev && output.st_ino == history.st_ino) {
        throw Failure{file + " is the history database itself; --dat names the DUVO.DAT to write, another file"};
    }
}

// Counts the days first and then collects them, both inside the transaction that History began, so
// the two agree and no more than kDayTableDays records reach the table. The caller must have seen
// --dat, since its value is read here without a check.
int WriteDat(const CommandLine& commandLine, HistoryDatabase& database, const HistoryBoard& board,
             const DayFilter& filter, bool rangeGiven) {
    const std::string file = *commandLine.Value("dat");
    if (file.empty()) throw Failure{"--dat needs a file name", true};
    // The table's bytes would reach the terminal as they are, controls and all.
    if (file == "-" && ::isatty(STDOUT_FILENO)) {
        throw Failure{"standard output is a terminal; a DUVO.DAT goes to a file or a pipe"};
    }
    RefuseTheDatabase(file, database);
    const std::int64_t count = CountDays(database, board, filter);
    // A HistoryFailure, so the command ends with the history's own exit code for "empty". Past
    // this line there is at least one day, which front() and back() in the summary rely on.
    if (count == 0) throw HistoryFailure{kHistoryEmptyExitCode, "no days to write"};
    // A range that was asked for is not cut silently; only the listing without one is shortened to
    // its end.
    if (count > kDayTableDays && rangeGiven) {
        throw Failure{"the range holds " + std::to_string(count) +
                          " days, and a DUVO.DAT holds 25: narrow it with --from, --to or --days",
                      true};
    }
    // Without a range, the last 25.
    const std::int64_t skipped = std::max<std::int64_t>(0, count - kDayTableDays);
    // With 30 days held, `skipped` is 5: the pass drops the days seen as 0 to 4 and keeps the
    // other 25. With 25 or fewer it is 0 and each day is kept.
    std::vector<HistoryDay> days;
    std::int64_t seen = 0;
    ForEachDay(database, board, filter, [&](const HistoryDay& day) {
        if (seen++ >= skipped) days.push_back(day);
    });
    // Zeroed first, since fewer than 25 days fill only the front of the table. The records left
    // over stay 45 zero bytes, which collect takes for padding and not for days.
    DayTable table{};
    for (std::size_t i = 0; i < days.size(); ++i) table.records[i] = days[i].record;
    WriteOutputFile(file, {reinterpret_cast<const char*>(&table), sizeof table},
                    commandLine.Has("force") ? Overwrite::Allow : Overwrite::Refuse, "--dat");
    // The table itself has just gone to standard output; a summary there would end up inside the
    // DUVO.DAT.
    if (file == "-") return 0;
    // The viewer takes the number of valid days from the configuration, so a file of 12 days needs
    // a 12 on that line.
    WriteStandardOutput(TerminalSafe(file) + ": " + std::to_string(days.size()) + " days, " +
                        PcTextForDisplay(days.front().dateText) + " to " + PcTextForDisplay(days.back().dateText) +
                        "; line 4 of DuvoRead.Cfg should say " + std::to_string(days.size()) + "\n");
    return 0;
}

// Standard output a chunk at a time, so a long history costs neither a
// write a day nor the whole listing in memory.
class ChunkedOutput {
public:
    // The text is added whole before the size is looked at, so a chunk can pass the limit by the
    // length of its last piece.
    void Add(const std::string& text) {
        chunk_ += text;
        FlushWhenFull();
    }
    // For a writer that adds to the chunk itself; FlushWhenFull after.
    std::string& Chunk() { return chunk_; }
    void FlushWhenFull() {
        if (chunk_.size() >= kChunk_bytes) Flush();
    }
    // Must be called once after the last addition: there is no destructor to write what is still
    // held.
    void Flush() {
        WriteStandardOutput(chunk_);
        chunk_.clear();
    }

private:
    static constexpr std::size_t kChunk_bytes = 64 * 1024;
    std::string chunk_;
};

// Picks one of three listings: days as text, periods as text or sheet, or days as a sheet. All go
// through one ChunkedOutput in the order they are produced. `format` is read only when `asText` is
// false.
void WriteListing(HistoryDatabase& database, const HistoryBoard& board, const DayFilter& filter, bool asText,
                  SheetFormat format, std::optional<PeriodUnit> by) {
    ChunkedOutput out;
    // Holds `out` by reference, so it may be used only while this call runs.
    const TextOut add = [&](const std::string& text) { out.Add(text); };
    // In text, days by day are the listing of days, with its gaps and total.
    if (asText && (!by || *by == PeriodUnit::Day)) {
        // The writer is handed a pass over the days, not a list of them, so this function never
        // holds the whole history.
        WriteDayText(
            board, [&](const std::function<void(const HistoryDay&)>& visit) { ForEachDay(database, board, filter, visit); },
            add);
    } else if (by) {
        const PeriodPass forEach = [&](const std::function<void(const PeriodTotals&)>& visit) {
            ForEachPeriod(database, board, filter, *by, visit);
        };
        if (asText) {
            // Days without a calendar day have no period; a range takes none.
            const std::int64_t undated =
                CountDays(database, board, filter) - CountDays(database, board, {true, filter.from, filter.to});
            // If the filter takes 40 days and 38 of them have a calendar day, 2 are undated. With
            // a range both counts use the same filter and the difference is 0.
            WritePeriodText(board, *by, undated, forEach, add);
        } else {
            // A sheet with --by day comes here too and gets the period columns; only text treats
            // it as the plain listing of days.
            PeriodWriter writer(format);
            out.Add(writer.Begin());
            forEach([&](const PeriodTotals& period) { out.Add(writer.Row(period)); });
            out.Add(writer.End());
        }
    } else {
        SheetWriter writer(format, SheetDates::WithCalendarDay);
        out.Add(writer.Begin());
        ForEachDay(database, board, filter, [&](const HistoryDay& day) {
            // The row is written straight into the chunk, without a string of its own. The writer
            // does not know the chunk's limit, so the size is checked after each row.
            writer.AppendRow(out.Chunk(), day.record);
            out.FlushWhenFull();
        });
        out.Add(writer.End());
    }
    // Writes the remainder, which for a short history is the entire listing.
    out.Flush();
}

// One line a run of missing days, and the count of them all.
void WriteGaps(HistoryDatabase& database, const HistoryBoard& board, const DayFilter& filter) {
    // Gathered whole and written once, after the pass has ended; a run of missing days costs one
    // line, however long it is.
    std::string out;
    long missing = 0;
    int gaps = 0;
    ForEachGap(database, board, filter, [&](const DayGap& gap) {
        out += gap.Days() == 1 ? IsoDateText(gap.first) + "  (" + BoardDateText(gap.first) + "): 1 day"
                               : IsoDateText(gap.first) + " to " + IsoDateText(gap.last) + "  (" +
                                     BoardDateText(gap.first) + " to " + BoardDateText(gap.last) +
                                     "): " + std::to_string(gap.Days()) + " days";
        out += " never collected\n";
        missing += gap.Days();
        ++gaps;
    });
    // Gaps of 1, 4 and 2 days end as "7 days missing in 3 gaps".
    out += gaps == 0 ? "no day is missing\n"
                     : std::to_string(missing) + (missing == 1 ? " day" : " days") + " missing in " +
                           std::to_string(gaps) + (gaps == 1 ? " gap\n" : " gaps\n");
    WriteStandardOutput(out);
}

// Refuses options that contradict each other before the database is opened, so a usage error never
// waits for a lock. After that it answers --boards, chooses the board and its filter, and hands
// over to one of the three writers.
int History(const CommandLine& commandLine) {
    if (!commandLine.Positionals().empty()) {
        throw Failure{"history takes no arguments (\"" + commandLine.Positionals().front() + "\")", true};
    }
    const DayRange range = RangeOptions(commandLine);
    const std::optional<std::string> formatName = commandLine.Value("format");
    if (commandLine.Has("dat") && formatName) throw Failure{"--dat writes a DUVO.DAT; it takes no --format", true};
    if (commandLine.Has("force") && !commandLine.Has("dat")) throw Failure{"--force goes with --dat", true};
    if (commandLine.Has("gaps") && (commandLine.Has("dat") || formatName || commandLine.Has("boards"))) {
        throw Failure{"--gaps lists the missing days as text; it takes no --dat, --format or --boards", true};
    }
    std::optional<PeriodUnit> by;
    if (const auto unit = commandLine.Value("by")) {
        by = ParsePeriodUnit(*unit);
        if (commandLine.Has("dat") || commandLine.Has("gaps") || commandLine.Has("boards")) {
            throw Failure{"--by adds up the days of a listing; it takes no --dat, --gaps or --boards", true};
        }
    }
    const bool asText = !formatName || *formatName == "text";
    // For text the Csv is only a value to fill the variable; WriteListing does not look at it
    // then.
    const SheetFormat format = asText ? SheetFormat::Csv : ChooseSheetFormat(formatName, std::nullopt);

    HistoryDatabase database(DatabasePath(commandLine), HistoryAccess::Read, BusyTimeout_ms(commandLine));
    // Answered before a board is chosen, because a history with several boards needs --board for
    // that, and this list is where its key can be found.
    if (commandLine.Has("boards")) {
        WriteStandardOutput(BoardListText(database));
        return 0;
    }
    const HistoryBoard board = ChooseBoard(database, commandLine.Value("board"));
    // One read transaction: the counts and the passes over the days all see
    // the history as it was here, whatever a collect does meanwhile.
    database.Execute("BEGIN");
    // Comes after BEGIN, since --days may look up the latest day, and that has to be the same
    // history the listing then reads.
    const DayFilter filter = FilterOf(database, board, range);
    if (commandLine.Has("dat")) return WriteDat(commandLine, database, board, filter, range.Given());
    if (commandLine.Has("gaps")) {
        WriteGaps(database, board, filter);
        return 0;
    }
    WriteListing(database, board, filter, asText, format, by);
    return 0;
}

}  // namespace

int RunHistory(Arguments arguments) {
    return RunHistoryCommand("history", History, arguments, kHistoryOptions, kHistoryHelp);
}

}  // namespace duvo::stat
