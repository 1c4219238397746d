/*
 * Prints a board's days as a text listing on standard output. The options and file name are taken
 * from the command line first, then the board is loaded, and only then is the number of days
 * settled, because it can depend on what was loaded. Heading and listing use that same number.
 */
#include "programs/duvostat/board_file.h"
#include "programs/duvostat/command_line.h"
#include "programs/duvostat/commands.h"
#include "programs/duvostat/pc_text.h"
#include "programs/duvostat/sheet/day_listing.h"
#include "programs/duvostat/tool_output.h"

namespace duvo::stat {

namespace {

constexpr std::string_view kShowHelp =
    "Usage: duvostat show [FILE] [--days N] [--total] [--salvage]\n"
    "\n"
    "Lists the days of a DUVO.DAT as three tables, one row per day, headed with\n"
    "the record screen's labels.\n"
    "\n"
    "  FILE       the DUVO.DAT to list (\"-\": standard input); without it, the\n"
    "             one that DuvoRead.Cfg in the current folder names, found as\n"
    "             the viewer finds it\n"
    "  --days N   list days 1 to N (1 to 25); without it, the configuration's\n"
    "             number of days, or all 25 when FILE is given\n"
    "  --total    add a row of totals\n"
    "  --salvage  list the whole days of a file shorter than 1125 bytes, which\n"
    "             is otherwise refused, and say which are missing\n"
    "  --help     show this help\n";

constexpr OptionSpec kShowOptions[] = {{"days", 0, true}, {"total", 0, false}, {"salvage", 0, false}};

// The configuration's names pass through PcTextForDisplay and the file name through TerminalSafe,
// so neither is put into the heading raw. A board without a configuration gets only the line with
// the file name and days.
std::string Heading(const LoadedBoard& board, int dayCount) {
    std::string heading;
    if (board.config) {
        heading = PcTextForDisplay(board.config->bbsName.View()) + ", sysop " +
                  PcTextForDisplay(board.config->sysopName.View()) + "\n";
    }
    return heading + TerminalSafe(board.fileName) + ": days 1 to " + std::to_string(dayCount) + "\n";
}

}  // namespace

int RunShow(Arguments arguments) {
    const std::optional<CommandLine> parsed = ParseCommandLine(arguments, kShowOptions, kShowHelp);
    if (!parsed) return 0;
    const CommandLine& commandLine = *parsed;
    const std::optional<int> days = DaysOption(commandLine);
    const std::optional<std::string> file = commandLine.OptionalArgument();

    const LoadedBoard board = LoadBoardOrFail(file, ShortFileOption(commandLine));
    const int dayCount = DaysToList(board, days);
    const ListingTotals totals = commandLine.Has("total") ? ListingTotals::With : ListingTotals::Without;
    // The whole text is built before anything is written, so a Failure while rendering leaves no
    // partial listing behind. The extra line end puts a blank line under the heading.
    WriteStandardOutput(Heading(board, dayCount) + "\n" + RenderDayListing(board.table, dayCount, totals));
    return 0;
}

}  // namespace duvo::stat
