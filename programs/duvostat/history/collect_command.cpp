// duvostat collect: the board's days kept past the 25 that DUVO.DAT holds.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <span>
#include <variant>

#include "core/dos_path.h"
#include "programs/duvostat/board_date.h"
#include "programs/duvostat/board_file.h"
#include "programs/duvostat/history/history_command_line.h"
#include "programs/duvostat/history/history_database.h"
#include "programs/duvostat/history/history_store.h"
#include "programs/duvostat/pc_text.h"
#include "programs/duvostat/sheet/day_findings.h"
#include "programs/duvostat/tool_output.h"

namespace duvo::stat {

namespace {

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
    "  --quiet         leave out the summary; notes of days lost or kept without\n"
    "                  a calendar day are still written\n"
    "  --help          show this help\n";

constexpr OptionSpec kCollectOptions[] = {{"db", 0, true}, {"wait", 0, true}, {"quiet", 'q', false}};

struct CollectedBoard {
    BoardIdentity identity;
    BoardFiles files;
    std::vector<DayRecord> days;  // the board's days in the file's order, padding left out
    std::vector<int> dayNumbers;  // each one's place in DUVO.DAT, from 1
};

// DuvoRead.Cfg with the four values the viewer read from the board's: a
// value cannot hold a CR (it ends the line) or a Ctrl-Z (it ends the
// file), and the count is the one the viewer uses, so the viewer reads
// these lines as it read the board's own file.
std::string ConfigurationFileOf(const ReaderConfig& config) {
    return std::string(config.bbsName.View()) + "\r\n" + std::string(config.sysopName.View()) + "\r\n" +
           std::string(config.dataPath.View()) + "\r\n" + std::to_string(config.dayCount) + "\r\n";
}

// Reads the board in FOLDER as the viewer does. A board the viewer cannot
// load writes the viewer's own report and returns its error number.
std::variant<CollectedBoard, int> ReadBoard(const std::optional<std::string>& folder) {
    const FolderVisit visit(folder);
    const auto loaded = LoadBoard(std::nullopt);
    if (const auto* failure = std::get_if<LoadFailure>(&loaded)) {
        WriteStandardOutput(failure->report + "\r\n");
        WriteMessage(failure->fileName + ": error " + std::to_string(failure->errorNumber) + ", " +
                         std::string(DosErrorMeaning(failure->errorNumber)) + "; nothing was stored",
                     "collect: ");
        return failure->errorNumber;
    }
    const LoadedBoard& board = std::get<LoadedBoard>(loaded);
    CollectedBoard collected;
    collected.identity = {BoardKeyOf(board.fileName), std::string(board.config->bbsName.View()),
                          std::string(board.config->sysopName.View())};
    collected.files = {ConfigurationFileOf(*board.config),
                       std::string(reinterpret_cast<const char*>(&board.table), sizeof board.table)};
    const int dayCount = DaysToList(board, std::nullopt);
    for (int day = 1; day <= dayCount; ++day) {
        const DayRecord& record = board.table.Day(day);
        // 45 zero bytes are the padding of a board with fewer days, not a day.
        if (IsEmptyDay(record)) continue;
        collected.days.push_back(record);
        collected.dayNumbers.push_back(day);
    }
    return collected;
}

// What the sysop should know of the days read, by day: one that was not
// stored because a later day has its date, one kept with no calendar day.
std::vector<std::string> DayNotes(const CollectedBoard& collected, std::span<const SameDate> sameDates) {
    std::vector<std::string> notes;
    auto sameDate = sameDates.begin();
    for (std::size_t i = 0; i < collected.days.size(); ++i) {
        const std::string day = std::to_string(collected.dayNumbers[i]);
        const std::string date = QuoteForMessage(PcTextToUtf8(collected.days[i].Date()));
        if (sameDate != sameDates.end() && sameDate->earlier == i) {
            const std::string later = std::to_string(collected.dayNumbers[sameDate->later]);
            notes.push_back("note: days " + day + " and " + later + " have the same date " + date + "; only day " +
                            later + " is kept");
            ++sameDate;
        } else if (!ParseBoardDate(collected.days[i].Date())) {
            notes.push_back("note: day " + day + "'s date " + date +
                            " is not MM/DD/YY; it is kept under its text, with no calendar day");
        }
    }
    return notes;
}

int Collect(const CommandLine& commandLine) {
    const std::string databasePath = std::filesystem::absolute(DatabasePath(commandLine)).string();
    const int timeout_ms = BusyTimeout_ms(commandLine);
    const auto board = ReadBoard(commandLine.OptionalArgument());
    if (const int* errorNumber = std::get_if<int>(&board)) return *errorNumber;
    const CollectedBoard& collected = std::get<CollectedBoard>(board);

    HistoryDatabase database(databasePath, HistoryAccess::Write, timeout_ms);
    const CollectCounts counts = CollectDays(database, collected.identity, collected.days, UtcTimeNow(), collected.files);
    // Days lost or kept without a calendar day are said whatever --quiet
    // says: only the summary is for a run that went well.
    for (const std::string& note : DayNotes(collected, counts.sameDates)) WriteMessage(note, "collect: ");
    if (const std::optional<DayGap>& gap = counts.gap) {
        const std::string lost = gap->Days() == 1 ? "1 day, " + BoardDateText(gap->first) + ", was"
                                                  : std::to_string(gap->Days()) + " days, " +
                                                        BoardDateText(gap->first) + " to " +
                                                        BoardDateText(gap->last) + ", were";
        WriteMessage("note: " + lost + " never collected: the board's file keeps only its last " +
                         std::to_string(collected.days.size()) + " days, so collect at least that often",
                     "collect: ");
    }
    if (commandLine.Has("quiet")) return 0;
    WriteStandardOutput(PcTextForDisplay(collected.identity.name) + ": " + std::to_string(counts.read) + " days read, " +
                        std::to_string(counts.added) + " new, " + std::to_string(counts.changed) + " changed, " +
                        std::to_string(counts.read - counts.added - counts.changed) + " unchanged\n");
    return 0;
}

}  // namespace

int RunCollect(Arguments arguments) {
    return RunHistoryCommand("collect", Collect, arguments, kCollectOptions, kCollectHelp);
}

}  // namespace duvo::stat
