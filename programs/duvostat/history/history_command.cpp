// duvostat history: the days the history holds, listed or written back as
// a DUVO.DAT.

#include <algorithm>

#include "programs/duvostat/board_date.h"
#include "programs/duvostat/board_file.h"
#include "programs/duvostat/history/history_command_line.h"
#include "programs/duvostat/history/history_database.h"
#include "programs/duvostat/history/history_store.h"
#include "programs/duvostat/history/history_text.h"
#include "programs/duvostat/pc_text.h"
#include "programs/duvostat/sheet/sheet_format.h"
#include "programs/duvostat/tool_output.h"

namespace duvo::stat {

namespace {

constexpr std::string_view kHistoryHelp =
    "Usage: duvostat history [--board KEY] [--from DATE] [--to DATE] [--days N]\n"
    "                        [--format text|csv|tsv|json] [--dat FILE [--force]]\n"
    "       duvostat history --boards\n"
    "\n"
    "Lists the days the history holds for a board, in calendar order, with\n"
    "the columns and formats of export. Days whose date is not MM/DD/YY come\n"
    "last, and only when no range is given.\n"
    "\n"
    "  --board KEY     the board: its key (the path of its DUVO.DAT) or its\n"
    "                  name; needed when the history holds several\n"
    "  --from DATE     the first day, YYYY-MM-DD or MM/DD/YY\n"
    "  --to DATE       the last day\n"
    "  --days N        the N calendar days up to --to, or up to the latest day\n"
    "  --format F      text (the default), csv, tsv or json\n"
    "  --dat FILE      write the days instead as a 1125-byte DUVO.DAT, for the\n"
    "                  viewer: at most 25 days; without a range, the last 25\n"
    "  --force         replace FILE when it exists\n"
    "  --boards        list the boards the history holds\n"
    "  --db FILE       the history database (see collect)\n"
    "  --wait SECONDS  how long to wait for a lock (default 10)\n"
    "  --help          show this help\n";

constexpr OptionSpec kHistoryOptions[] = {{"db", 0, true},     {"wait", 0, true},   {"board", 0, true},
                                          {"from", 0, true},   {"to", 0, true},     {"days", 0, true},
                                          {"format", 0, true}, {"dat", 0, true},    {"force", 0, false},
                                          {"boards", 0, false}};

std::optional<CalendarDate> DateOption(const CommandLine& commandLine, std::string_view name) {
    const std::optional<std::string> text = commandLine.Value(name);
    if (!text) return std::nullopt;
    if (auto date = ParseIsoDate(*text)) return date;
    if (auto date = ParseBoardDate(*text)) return date;
    throw Failure{"--" + std::string(name) + " takes a day as YYYY-MM-DD or MM/DD/YY, not " + QuoteForMessage(*text),
                  true};
}

struct DayRange {
    std::optional<CalendarDate> from;
    std::optional<CalendarDate> to;
    std::optional<int> days;
    bool Given() const { return from || to || days; }
};

DayRange RangeOptions(const CommandLine& commandLine) {
    DayRange range{DateOption(commandLine, "from"), DateOption(commandLine, "to"), std::nullopt};
    if (const auto days = commandLine.Value("days")) range.days = ParseOptionNumber("days", *days, 1, 1000000);
    if (range.days && range.from) throw Failure{"--days counts back from --to; it does not go with --from", true};
    if (range.from && range.to && *range.to < *range.from) throw Failure{"--to is before --from", true};
    return range;
}

std::vector<HistoryDay> Select(std::vector<HistoryDay> days, const DayRange& range) {
    if (!range.Given()) return days;
    std::optional<CalendarDate> from = range.from;
    std::optional<CalendarDate> to = range.to;
    if (range.days) {
        if (!to) {
            for (const HistoryDay& day : days) {
                if (day.date && (!to || *to < *day.date)) to = day.date;
            }
        }
        if (to) from = DateOfDayNumber(DayNumber(*to) - *range.days + 1);
    }
    std::erase_if(days, [&](const HistoryDay& day) {
        return !day.date || (from && *day.date < *from) || (to && *to < *day.date);
    });
    return days;
}

std::string BoardList(HistoryDatabase& database) {
    std::string out;
    for (const HistoryBoard& board : ListBoards(database)) {
        const std::vector<HistoryDay> days = ReadDays(database, board);
        out += TerminalSafe(board.key) + "\t" + PcTextToUtf8(board.name) + "\t" + std::to_string(days.size()) +
               " days\n";
    }
    return out;
}

int WriteDat(const CommandLine& commandLine, const std::vector<HistoryDay>& selected, bool rangeGiven) {
    const std::string file = *commandLine.Value("dat");
    if (file.empty()) throw Failure{"--dat needs a file name", true};
    if (selected.empty()) throw HistoryFailure{kHistoryEmptyExitCode, "no days to write"};
    std::span<const HistoryDay> days(selected);
    if (days.size() > static_cast<std::size_t>(kDayTableDays)) {
        if (rangeGiven) {
            throw Failure{"the range holds " + std::to_string(days.size()) +
                              " days, and a DUVO.DAT holds 25: narrow it with --from, --to or --days",
                          true};
        }
        days = days.subspan(days.size() - kDayTableDays);
    }
    DayTable table{};
    for (std::size_t i = 0; i < days.size(); ++i) table.records[i] = days[i].record;
    WriteOutputFile(file, {reinterpret_cast<const char*>(&table), sizeof table},
                    commandLine.Has("force") ? Overwrite::Allow : Overwrite::Refuse);
    if (file == "-") return 0;
    WriteStandardOutput(TerminalSafe(file) + ": " + std::to_string(days.size()) + " days, " +
                        PcTextToUtf8(days.front().dateText) + " to " + PcTextToUtf8(days.back().dateText) +
                        "; line 4 of DuvoRead.Cfg should say " + std::to_string(days.size()) + "\n");
    return 0;
}

int History(const CommandLine& commandLine) {
    if (!commandLine.Positionals().empty()) {
        throw Failure{"history takes no arguments (\"" + commandLine.Positionals().front() + "\")", true};
    }
    const DayRange range = RangeOptions(commandLine);
    const std::optional<std::string> formatName = commandLine.Value("format");
    if (commandLine.Has("dat") && formatName) throw Failure{"--dat writes a DUVO.DAT; it takes no --format", true};
    if (commandLine.Has("force") && !commandLine.Has("dat")) throw Failure{"--force goes with --dat", true};
    const bool asText = !formatName || *formatName == "text";
    const SheetFormat format = asText ? SheetFormat::Csv : ChooseSheetFormat(formatName, std::nullopt);

    HistoryDatabase database(DatabasePath(commandLine), HistoryAccess::Read, BusyTimeout_ms(commandLine));
    if (commandLine.Has("boards")) {
        WriteStandardOutput(BoardList(database));
        return 0;
    }
    const HistoryBoard board = ChooseBoard(database, commandLine.Value("board"));
    const std::vector<HistoryDay> selected = Select(ReadDays(database, board), range);
    if (commandLine.Has("dat")) return WriteDat(commandLine, selected, range.Given());

    std::vector<DayRecord> records;
    for (const HistoryDay& day : selected) records.push_back(day.record);
    WriteStandardOutput(asText ? HistoryText(board, selected) : WriteSheet(records, format));
    return 0;
}

}  // namespace

int RunHistory(Arguments arguments) {
    return RunHistoryCommand("history", History, arguments, kHistoryOptions, kHistoryHelp);
}

}  // namespace duvo::stat
