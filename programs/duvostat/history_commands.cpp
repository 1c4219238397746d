// duvostat collect, history and report: the board's days kept past the 25
// that DUVO.DAT holds.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <variant>

#include "core/dos_path.h"
#include "programs/duvostat/board_file.h"
#include "programs/duvostat/command_line.h"
#include "programs/duvostat/commands.h"
#include "programs/duvostat/day_findings.h"
#include "programs/duvostat/history_database.h"
#include "programs/duvostat/history_date.h"
#include "programs/duvostat/history_report.h"
#include "programs/duvostat/history_store.h"
#include "programs/duvostat/history_text.h"
#include "programs/duvostat/pc_text.h"
#include "programs/duvostat/sheet_format.h"

namespace duvo::stat {

namespace {

// In seconds, as --wait takes them; BusyTimeout_ms turns both limits into milliseconds. The
// longest wait, 3600 s, becomes 3,600,000 ms, which fits an int with much room to spare.
constexpr int kDefaultWait_s = 10;
constexpr int kMaxWait_s = 3600;

constexpr std::string_view kCollectHelp =
    "Usage: duvostat collect [FOLDER] [--db FILE] [--wait SECONDS] [--quiet]\n"
    "\n"
    "Stores the board's days in the history database, as the viewer reads\n"
    "them: DuvoRead.Cfg in FOLDER names the folder of DUVO.DAT and how many\n"
    "days are valid, and those days are kept. A day already held with the\n"
    "same values is left alone, one with other values is replaced, and a day\n"
    "that has left DUVO.DAT stays in the history. Run it daily (see the\n"
    "duvoread-collect timer) and no day is ever lost.\n"
    "\n"
    "  FOLDER          the board's folder, holding DuvoRead.Cfg; the current\n"
    "                  folder without it\n"
    "  --db FILE       the history database; default\n"
    "                  $XDG_DATA_HOME/duvoread/history.sqlite\n"
    "                  (~/.local/share/duvoread/history.sqlite)\n"
    "  --wait SECONDS  how long to wait for another program's lock (default 10)\n"
    "  --quiet         say nothing when all went well\n"
    "  --help          show this help\n";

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

constexpr std::string_view kReportHelp =
    "Usage: duvostat report DIR [--board KEY] [--db FILE] [--wait SECONDS]\n"
    "\n"
    "Writes the board's history as a static web site into DIR: an overview,\n"
    "a page a month and a year, every day, the data as JSON and CSV, an Atom\n"
    "feed, a badge and the viewer's own chart of the last 10 days. It needs\n"
    "no server and no JavaScript. DIR is written in place: each file whole\n"
    "under a hidden name first, then renamed over the old one, so a web server\n"
    "never serves half a file, and only DIR itself need be writable. DIR must\n"
    "hold nothing but an earlier report's files; anything else is refused.\n"
    "\n"
    "  --board KEY     the board (see history)\n"
    "  --db FILE       the history database (see collect)\n"
    "  --wait SECONDS  how long to wait for a lock (default 10)\n"
    "  --help          show this help\n";

// Each entry gives the long name, the one-letter form (0 for none) and whether a value follows.
// The names must match the ones asked for through Value and Has below. --help is not listed: the
// help text goes to ParseCommandLine separately.
constexpr OptionSpec kCollectOptions[] = {{"db", 0, true}, {"wait", 0, true}, {"quiet", 'q', false}};
constexpr OptionSpec kHistoryOptions[] = {{"db", 0, true},     {"wait", 0, true},   {"board", 0, true},
                                          {"from", 0, true},   {"to", 0, true},     {"days", 0, true},
                                          {"format", 0, true}, {"dat", 0, true},    {"force", 0, false},
                                          {"boards", 0, false}};
constexpr OptionSpec kReportOptions[] = {{"db", 0, true}, {"wait", 0, true}, {"board", 0, true}};

// An empty --db is refused rather than taken as absent, so a script with an unset variable does
// not quietly work on the default history instead of its own.
std::string DatabasePath(const CommandLine& commandLine) {
    const std::optional<std::string> db = commandLine.Value("db");
    if (db && db->empty()) throw Failure{"--db needs a file name", true};
    return db ? *db : DefaultHistoryPath();
}

// Without --wait this gives 10,000 ms. The range passed for --wait starts at 0, so a caller can
// ask for no waiting.
int BusyTimeout_ms(const CommandLine& commandLine) {
    const std::optional<std::string> wait = commandLine.Value("wait");
    return (wait ? ParseOptionNumber("wait", *wait, 0, kMaxWait_s) : kDefaultWait_s) * 1000;
}

// Runs a history command; a database failure ends it with its own code.
int WithHistory(std::string_view command, int (*body)(const CommandLine&), Arguments arguments,
                std::span<const OptionSpec> options, std::string_view help) {
    // No parsed command line means there is nothing left to run, and the command ends with
    // success.
    const std::optional<CommandLine> parsed = ParseCommandLine(arguments, options, help);
    if (!parsed) return 0;
    try {
        // Only HistoryFailure is turned into an exit code here. A Failure, such as one for a bad
        // option, has no handler in this function and goes on to the caller.
        return body(*parsed);
    } catch (const HistoryFailure& failure) {
        WriteMessage(failure.message, std::string(command) + ": ");
        return failure.exitCode;
    }
}

// The working folder while the board is read from FOLDER, given back after.
class FolderVisit {
public:
    // Without a folder nothing is opened, previous_ stays -1 and the destructor has nothing to
    // undo. The old folder is held as an open descriptor rather than a path, so going back does
    // not depend on its name still being the same.
    explicit FolderVisit(const std::optional<std::string>& folder) {
        if (!folder) return;
        previous_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (previous_ < 0 || ::chdir(folder->c_str()) != 0) {
            // errno is copied first, because close may overwrite it. The descriptor must be closed
            // here: a constructor that throws never gets its destructor run.
            const int error = errno;
            if (previous_ >= 0) ::close(previous_);
            throw Failure{*folder + ": " + std::strerror(error)};
        }
    }
    ~FolderVisit() {
        if (previous_ < 0) return;
        if (::fchdir(previous_) != 0) {
            // Nothing after the visit uses a relative name.
        }
        ::close(previous_);
    }
    // The object owns a descriptor and the process's working folder; a copy would go back and
    // close the same descriptor a second time.
    FolderVisit(const FolderVisit&) = delete;
    FolderVisit& operator=(const FolderVisit&) = delete;

private:
    int previous_ = -1;
};

// Gives a board one key however it is reached: realpath follows links and makes the path absolute,
// so two routes to the same file meet in one history. When realpath fails, the path is only made
// absolute and tidied as text. Both ways start from the working folder for a relative name, so
// this must be called while the FolderVisit is still in force.
std::string BoardKey(const std::string& dosName) {
    const std::string path = ResolveDosPath(dosName);
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    return std::filesystem::absolute(path).lexically_normal().string();
}

// What is left of a board once its folder has been left again: copies that refer to nothing in the
// loaded board. The texts in identity and days are still in the board's own character set and are
// converted only for messages. The notes wait here until the days have been stored.
struct CollectedBoard {
    BoardIdentity identity;
    std::vector<DayRecord> days;
    std::vector<std::string> notes;
};

// Reads the board in FOLDER as the viewer does. A board the viewer cannot
// load writes the viewer's own report and returns its error number.
std::variant<CollectedBoard, int> ReadBoard(const std::optional<std::string>& folder) {
    // Must stay alive to the end of the function, since both LoadBoard and BoardKey work with
    // names relative to the board's folder. Every return, and an exception too, brings the old
    // folder back.
    const FolderVisit visit(folder);
    const auto loaded = LoadBoard(std::nullopt);
    if (const auto* failure = std::get_if<LoadFailure>(&loaded)) {
        WriteStandardOutput(failure->report + "\r\n");
        WriteMessage(failure->fileName + ": error " + std::to_string(failure->errorNumber) + ", " +
                         std::string(DosErrorMeaning(failure->errorNumber)) + "; nothing was stored",
                     "collect: ");
        // Collect hands this number on as the exit code, before it has opened the database.
        return failure->errorNumber;
    }
    const LoadedBoard& board = std::get<LoadedBoard>(loaded);
    CollectedBoard collected;
    collected.identity = {BoardKey(board.fileName), std::string(board.config->bbsName.View()),
                          std::string(board.config->sysopName.View())};
    const int dayCount = DaysToList(board, std::nullopt);
    // A day is known by its date text, so of two days with the same text
    // only the later is stored: storing both would replace the one with the
    // other on every collect, and a second collect of the same file would
    // report days changed that did not change.
    const auto laterWithSameDate = [&](int day) {
        // Looks only at later days and stops at the first match; 0 can mean "none" because days
        // are numbered from 1. With the same date on days 3, 5 and 9, day 3 finds 5, day 5 finds
        // 9, and day 9 finds nothing and is the one stored. Padding is passed over, so it never
        // counts as a match.
        for (int later = day + 1; later <= dayCount; ++later) {
            const DayRecord& other = board.table.Day(later);
            if (!IsEmptyDay(other) && other.Date() == board.table.Day(day).Date()) return later;
        }
        return 0;
    };
    for (int day = 1; day <= dayCount; ++day) {
        const DayRecord& record = board.table.Day(day);
        // 45 zero bytes are the padding of a board with fewer days, not a day.
        if (IsEmptyDay(record)) continue;
        // Comes after the padding test, so that empty records cause no notes, and before the date
        // test, so that a day left out is not also reported for its date.
        if (const int later = laterWithSameDate(day)) {
            collected.notes.push_back("note: days " + std::to_string(day) + " and " + std::to_string(later) +
                                      " have the same date " + QuoteForMessage(PcTextToUtf8(record.Date())) +
                                      "; only day " + std::to_string(later) + " is kept");
            continue;
        }
        // Only a note: the record is still added below, as its date text is enough to know it by.
        if (!ParseBoardDate(record.Date())) {
            collected.notes.push_back("note: day " + std::to_string(day) + "'s date " +
                                      QuoteForMessage(PcTextToUtf8(record.Date())) +
                                      " is not MM/DD/YY; it is kept under its text, with no calendar day");
        }
        collected.days.push_back(record);
    }
    return collected;
}

// Reads the whole board first and opens the database only afterwards, so a board that fails to
// load leaves the history untouched. Bad --db and --wait values are found before either.
int Collect(const CommandLine& commandLine) {
    // Made absolute before ReadBoard changes the working folder, so a relative --db is meant from
    // where the command was started, even if the way back to that folder fails.
    const std::string databasePath = std::filesystem::absolute(DatabasePath(commandLine)).string();
    const int timeout_ms = BusyTimeout_ms(commandLine);
    const auto board = ReadBoard(commandLine.OptionalArgument());
    if (const int* errorNumber = std::get_if<int>(&board)) return *errorNumber;
    const CollectedBoard& collected = std::get<CollectedBoard>(board);

    HistoryDatabase database(databasePath, HistoryAccess::Write, timeout_ms);
    const CollectCounts counts = CollectDays(database, collected.identity, collected.days, UtcTimeNow());
    // --quiet drops the notes as well as the summary. Failures are still told, since they leave as
    // exceptions and do not come past here.
    if (commandLine.Has("quiet")) return 0;
    for (const std::string& note : collected.notes) WriteMessage(note, "collect: ");
    // The unchanged days are worked out, not counted: 25 read with 1 new and 2 changed leaves 22
    // unchanged.
    WriteStandardOutput(PcTextToUtf8(collected.identity.name) + ": " + std::to_string(counts.read) + " days read, " +
                        std::to_string(counts.added) + " new, " + std::to_string(counts.changed) + " changed, " +
                        std::to_string(counts.read - counts.added - counts.changed) + " unchanged\n");
    return 0;
}

// An absent option gives no date, which later means no limit on that side. A text that neither
// parser accepts is an error and is never treated as absent.
std::optional<CalendarDate> DateOption(const CommandLine& commandLine, std::string_view name) {
    const std::optional<std::string> text = commandLine.Value(name);
    if (!text) return std::nullopt;
    if (auto date = ParseIsoDate(*text)) return date;
    if (auto date = ParseBoardDate(*text)) return date;
    throw Failure{"--" + std::string(name) + " takes a day as YYYY-MM-DD or MM/DD/YY, not " + QuoteForMessage(*text),
                  true};
}

// Both ends are inclusive, and an empty one leaves its side open. After RangeOptions, days and
// from are never both set, and from is never later than to.
struct DayRange {
    std::optional<CalendarDate> from;
    std::optional<CalendarDate> to;
    std::optional<int> days;
    // Tells "everything" from a range the user chose. Select drops days without a calendar date
    // only for a range, and WriteDat refuses too many days for a range but cuts them to the last
    // 25 without one.
    bool Given() const { return from || to || days; }
};

DayRange RangeOptions(const CommandLine& commandLine) {
    DayRange range{DateOption(commandLine, "from"), DateOption(commandLine, "to"), std::nullopt};
    if (const auto days = commandLine.Value("days")) range.days = ParseOptionNumber("days", *days, 1, 1000000);
    // The two would each set a start for the same range, and Select would let the one from --days
    // win.
    if (range.days && range.from) throw Failure{"--days counts back from --to; it does not go with --from", true};
    // Equal dates pass and select a single day.
    if (range.from && range.to && *range.to < *range.from) throw Failure{"--to is before --from", true};
    return range;
}

// Takes the list by value, so it can erase from it and hand it back while the caller's own list
// stays as it was.
std::vector<HistoryDay> Select(std::vector<HistoryDay> days, const DayRange& range) {
    if (!range.Given()) return days;
    std::optional<CalendarDate> from = range.from;
    std::optional<CalendarDate> to = range.to;
    if (range.days) {
        if (!to) {
            // Looks through all the days for the latest date instead of taking the last element,
            // because days without a date may stand at the end.
            for (const HistoryDay& day : days) {
                if (day.date && (!to || *to < *day.date)) to = day.date;
            }
        }
        // The + 1 makes the last day count as one of the N: --days 7 up to 1994-03-13 starts on
        // 1994-03-07. These are calendar days, so gaps in the history give fewer than 7 rows. If
        // no day has a date, both ends stay empty and the erase below removes everything.
        if (to) from = DateOfDayNumber(DayNumber(*to) - *range.days + 1);
    }
    std::erase_if(days, [&](const HistoryDay& day) {
        return !day.date || (from && *day.date < *from) || (to && *to < *day.date);
    });
    return days;
}

// Reads every day of each board just to count them, days without a calendar date among them. Key
// and name are made fit for a terminal in different ways, as the key is a path and the name is
// board text.
std::string BoardList(HistoryDatabase& database) {
    std::string out;
    for (const HistoryBoard& board : ListBoards(database)) {
        const std::vector<HistoryDay> days = ReadDays(database, board);
        out += TerminalSafe(board.key) + "\t" + PcTextToUtf8(board.name) + "\t" + std::to_string(days.size()) +
               " days\n";
    }
    return out;
}

// Call only when --dat was given, as its value is used without a check. The days must already be
// narrowed by Select; rangeGiven tells whether the user asked for that.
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
        // Only the view moves, no record is copied: of 40 days it keeps indexes 15 to 39. The
        // order is the one in which the days were selected.
        days = days.subspan(days.size() - kDayTableDays);
    }
    // Zeroed first, so records past the last day are the 45 zero bytes that ReadBoard skips as
    // padding. Ten days leave 15 such records, and the table stays 1125 bytes long.
    DayTable table{};
    for (std::size_t i = 0; i < days.size(); ++i) table.records[i] = days[i].record;
    // The table's memory is written out as it stands, so the layout of DayTable is the file
    // format; a changed or padded field would change the file.
    WriteOutputFile(file, {reinterpret_cast<const char*>(&table), sizeof table},
                    commandLine.Has("force") ? Overwrite::Allow : Overwrite::Refuse);
    // For "-" the command ends before the summary, which is written to standard output.
    if (file == "-") return 0;
    // front and back need at least one day, which the check for an empty selection has ensured.
    // The count is told because the file has the same length for any number of days.
    WriteStandardOutput(TerminalSafe(file) + ": " + std::to_string(days.size()) + " days, " +
                        PcTextToUtf8(days.front().dateText) + " to " + PcTextToUtf8(days.back().dateText) +
                        "; line 4 of DuvoRead.Cfg should say " + std::to_string(days.size()) + "\n");
    return 0;
}

// Checks the options that conflict before it opens the database, so a mistyped command is reported
// even when there is no history to read.
int History(const CommandLine& commandLine) {
    if (!commandLine.Positionals().empty()) {
        throw Failure{"history takes no arguments (\"" + commandLine.Positionals().front() + "\")", true};
    }
    const DayRange range = RangeOptions(commandLine);
    const std::optional<std::string> formatName = commandLine.Value("format");
    if (commandLine.Has("dat") && formatName) throw Failure{"--dat writes a DUVO.DAT; it takes no --format", true};
    if (commandLine.Has("force") && !commandLine.Has("dat")) throw Failure{"--force goes with --dat", true};
    const bool asText = !formatName || *formatName == "text";
    // For text, Csv merely fills the variable, since HistoryText does the writing and format is
    // not looked at.
    const SheetFormat format = asText ? SheetFormat::Csv : ChooseSheetFormat(formatName, std::nullopt);

    HistoryDatabase database(DatabasePath(commandLine), HistoryAccess::Read, BusyTimeout_ms(commandLine));
    // Comes before ChooseBoard, so the list can be had without first naming one of several boards.
    if (commandLine.Has("boards")) {
        WriteStandardOutput(BoardList(database));
        return 0;
    }
    const HistoryBoard board = ChooseBoard(database, commandLine.Value("board"));
    const std::vector<HistoryDay> selected = Select(ReadDays(database, board), range);
    if (commandLine.Has("dat")) return WriteDat(commandLine, selected, range.Given());

    // WriteSheet takes bare records, so the calendar date and other fields that HistoryDay adds
    // are left behind here.
    std::vector<DayRecord> records;
    for (const HistoryDay& day : selected) records.push_back(day.record);
    WriteStandardOutput(asText ? HistoryText(board, selected) : WriteSheet(records, format));
    return 0;
}

// The time of the board's last collect, the one time the report shows.
std::string LastCollectTime(HistoryDatabase& database, const HistoryBoard& board) {
    HistoryStatement last(database, "SELECT max(collected_at) FROM collection WHERE board = ?1");
    last.Bind(1, board.id);
    // max() over no rows still yields one row, holding NULL, so a successful Step alone does not
    // prove there was a collect. Without one the result is an empty text.
    return last.Step() && !last.IsNull(0) ? last.Text(0) : std::string();
}

int Report(const CommandLine& commandLine) {
    const std::optional<std::string> folder = commandLine.OptionalArgument();
    // Unlike the FOLDER of collect, DIR has no default, so a bare "report" never writes a site
    // into the current folder.
    if (!folder || folder->empty()) throw Failure{"DIR is needed: the folder to write the site into", true};
    HistoryDatabase database(DatabasePath(commandLine), HistoryAccess::Read, BusyTimeout_ms(commandLine));
    // One read transaction, so a collect running meanwhile is seen whole or
    // not at all, never half in the pages.
    database.Execute("BEGIN");
    const HistoryBoard board = ChooseBoard(database, commandLine.Value("board"));
    const std::vector<HistoryDay> days = ReadDays(database, board);
    const std::string lastCollected = LastCollectTime(database, board);
    // Everything the report needs is in memory by now, so the transaction ends before the slower
    // writing of pages and is not held open during it.
    database.Execute("COMMIT");
    // Checked before WriteReport, so an empty history leaves the site of an earlier report as it
    // is.
    if (days.empty()) throw HistoryFailure{kHistoryEmptyExitCode, "the board has no days in the history"};
    WriteReport(*folder, board, days, lastCollected);
    return 0;
}

}  // namespace

// The name passed here only prefixes the messages of database failures, as in "collect: "; the
// body's return value is the command's exit code.
int RunCollect(Arguments arguments) { return WithHistory("collect", Collect, arguments, kCollectOptions, kCollectHelp); }
int RunHistory(Arguments arguments) { return WithHistory("history", History, arguments, kHistoryOptions, kHistoryHelp); }
int RunReport(Arguments arguments) { return WithHistory("report", Report, arguments, kReportOptions, kReportHelp); }

}  // namespace duvo::stat
