/*
 * Runs `duvostat check`: loads a DUVO.DAT the way the viewer does and reports what is wrong with
 * it. A file that does not load ends the command at once with the viewer's error. Otherwise each
 * day in the chosen range goes through FindImpossibleValues, and the lines gather in one string
 * that is written at the end with a summary. The exit code tells a script whether there were
 * findings.
 */
#include <variant>

#include "programs/duvostat/board_file.h"
#include "programs/duvostat/command_line.h"
#include "programs/duvostat/commands.h"
#include "programs/duvostat/pc_text.h"
#include "programs/duvostat/sheet/day_findings.h"
#include "programs/duvostat/tool_output.h"

namespace duvo::stat {

namespace {

constexpr std::string_view kCheckHelp =
    "Usage: duvostat check [FILE] [--days N]\n"
    "\n"
    "Says whether the viewer can load a DUVO.DAT, and if not, which error it\n"
    "stops with. Then lists the days with values a board cannot have:\n"
    "negative counts, an activity over 100 %, fewer calls than users, and\n"
    "dates that do not parse as MM/DD/YY. Empty days (all 45 bytes zero) are\n"
    "passed over. Exit code 0 when there is nothing to report, 1 otherwise.\n"
    "\n"
    "  FILE       the DUVO.DAT to check (\"-\": standard input); without it, the\n"
    "             one that DuvoRead.Cfg in the current folder names, just as\n"
    "             the viewer loads it\n"
    "  --days N   check days 1 to N (1 to 25); without it, the configuration's\n"
    "             number of days, or all 25 when FILE is given\n"
    "  --help     show this help\n";

constexpr OptionSpec kCheckOptions[] = {{"days", 0, true}};

constexpr int kCleanExitCode = 0;
constexpr int kFindingsExitCode = 1;

}  // namespace

// When parsing yields no command line there is nothing to check, and the command ends with 0.
int RunCheck(Arguments arguments) {
    const std::optional<CommandLine> parsed = ParseCommandLine(arguments, kCheckOptions, kCheckHelp);
    if (!parsed) return 0;
    const CommandLine& commandLine = *parsed;
    const std::optional<int> days = DaysOption(commandLine);
    const std::optional<std::string> file = commandLine.OptionalArgument();

    const auto loaded = LoadBoard(file);
    // A file the viewer cannot load is a result of the check, not a failure of the tool, so it
    // goes to standard output and gives the findings' exit code.
    if (const auto* failure = std::get_if<LoadFailure>(&loaded)) {
        WriteStandardOutput(TerminalSafe(failure->fileName) + ": the viewer cannot load it: error " +
                            std::to_string(failure->errorNumber) + ", " +
                            std::string(DosErrorMeaning(failure->errorNumber)) + "\nThe viewer stops with \"" +
                            failure->report + "\"\n");
        return kFindingsExitCode;
    }

    const LoadedBoard& board = std::get<LoadedBoard>(loaded);
    std::string out = TerminalSafe(board.fileName) + ": loadable by the viewer";
    // 1125 bytes are 25 days of 45 bytes each. A longer file still loads, so this is a remark on
    // the first line and does not add to findingCount.
    if (board.longerThanTable) out += " (it holds more than 1125 bytes; the viewer reads the first 1125)";
    out += "\n";

    const int dayCount = DaysToList(board, days);
    int findingCount = 0;
    for (int day = 1; day <= dayCount; ++day) {
        // One day can give several findings. Each gets its own line and is counted, so the summary
        // counts findings and not days: a day with a bad date and a negative count adds 2.
        for (const DayFinding& finding : FindImpossibleValues(board.table.Day(day))) {
            out += "day " + std::to_string(day) + ", " + finding.field + ": " + finding.text + "\n";
            ++findingCount;
        }
    }
    const std::string range = "days 1 to " + std::to_string(dayCount);
    out += findingCount == 0 ? "No findings in " + range + ".\n"
                             : std::to_string(findingCount) + (findingCount == 1 ? " finding" : " findings") +
                                   " in " + range + ".\n";
    WriteStandardOutput(out);
    return findingCount == 0 ? kCleanExitCode : kFindingsExitCode;
}

}  // namespace duvo::stat
