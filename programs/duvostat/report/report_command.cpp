// duvostat report: the history as a static web page.

#include "programs/duvostat/history/history_command_line.h"
#include "programs/duvostat/history/history_database.h"
#include "programs/duvostat/history/history_store.h"
#include "programs/duvostat/report/history_report.h"

namespace duvo::stat {

namespace {

constexpr std::string_view kReportHelp =
    "Usage: duvostat report DIR [--board KEY] [--db FILE] [--wait SECONDS]\n"
    "\n"
    "Writes the board's history as a static web page into DIR: index.html,\n"
    "style.css and the viewer's own chart of the last 10 days. It needs no\n"
    "server and no JavaScript. The page is built beside DIR and put in its\n"
    "place with one rename, so a web server never serves half of it. An\n"
    "existing DIR is replaced only when it holds nothing but an earlier report.\n"
    "\n"
    "  --board KEY     the board (see history)\n"
    "  --db FILE       the history database (see collect)\n"
    "  --wait SECONDS  how long to wait for a lock (default 10)\n"
    "  --help          show this help\n";

constexpr OptionSpec kReportOptions[] = {{"db", 0, true}, {"wait", 0, true}, {"board", 0, true}};

int Report(const CommandLine& commandLine) {
    const std::optional<std::string> folder = commandLine.OptionalArgument();
    if (!folder || folder->empty()) throw Failure{"DIR is needed: the folder to write the page into", true};
    HistoryDatabase database(DatabasePath(commandLine), HistoryAccess::Read, BusyTimeout_ms(commandLine));
    const HistoryBoard board = ChooseBoard(database, commandLine.Value("board"));
    const std::vector<HistoryDay> days = ReadDays(database, board);
    if (days.empty()) throw HistoryFailure{kHistoryEmptyExitCode, "the board has no days in the history"};
    WriteReport(*folder, board, days, UtcTimeNow());
    return 0;
}

}  // namespace

int RunReport(Arguments arguments) {
    return RunHistoryCommand("report", Report, arguments, kReportOptions, kReportHelp);
}

}  // namespace duvo::stat
