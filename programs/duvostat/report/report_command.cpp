// duvostat report: the history as a static web site.

#include "programs/duvostat/history/history_command_line.h"
#include "programs/duvostat/history/history_database.h"
#include "programs/duvostat/history/history_store.h"
#include "programs/duvostat/report/history_report.h"

namespace duvo::stat {

namespace {

constexpr std::string_view kReportHelp =
    "Usage: duvostat report DIR [--board KEY] [--db FILE] [--wait SECONDS]\n"
    "\n"
    "Writes the board's history as a static web site into DIR: an overview,\n"
    "a page a month and a year, every day, the data as JSON and CSV, an Atom\n"
    "feed, a badge and the viewer's own chart of the last 10 days. It needs\n"
    "no server and no JavaScript. With duvoread-web installed, DIR/viewer/\n"
    "holds the viewer itself as a web page, showing the board as the last\n"
    "collect read it (that page runs JavaScript); run at a terminal, report\n"
    "says when it was left out. DIR is written in place: each file whole\n"
    "under a hidden name first, then renamed over the old one, so a web server\n"
    "never serves half a file, and only DIR itself need be writable. DIR must\n"
    "hold nothing but an earlier report's files; anything else is refused.\n"
    "Pages an earlier report made there from the same days are kept.\n"
    "\n"
    "  --board KEY     the board (see history)\n"
    "  --db FILE       the history database (see collect)\n"
    "  --wait SECONDS  how long to wait for a lock (default 10)\n"
    "  --help          show this help\n";

constexpr OptionSpec kReportOptions[] = {{"db", 0, true}, {"wait", 0, true}, {"board", 0, true}};

// The time of the board's last collect, the one time the report shows.
std::string LastCollectTime(HistoryDatabase& database, const HistoryBoard& board) {
    // An aggregate without GROUP BY gives one row even when the board has no collections, with
    // NULL as its value. Hence the IsNull test below, which turns that case into an empty string.
    HistoryStatement last(database, "SELECT max(collected_at) FROM collection WHERE board = ?1");
    last.Bind(1, board.id);
    return last.Step() && !last.IsNull(0) ? last.Text(0) : std::string();
}

// Gathers everything the site needs from the database first and writes the folder afterwards.
// Failures leave as exceptions, so the only value returned is 0.
int Report(const CommandLine& commandLine) {
    const std::optional<std::string> folder = commandLine.OptionalArgument();
    // The true marks a usage error, which makes the message end with a pointer to the command's
    // help. An empty DIR is treated like a missing one.
    if (!folder || folder->empty()) throw Failure{"DIR is needed: the folder to write the site into", true};
    HistoryDatabase database(DatabasePath(commandLine), HistoryAccess::Read, BusyTimeout_ms(commandLine));
    // One read transaction, so a collect running meanwhile is seen whole or
    // not at all, never half in the pages.
    database.Execute("BEGIN");
    // The board is chosen inside the transaction too, so its id and the three reads that depend on
    // it describe the same state of the history.
    const HistoryBoard board = ChooseBoard(database, commandLine.Value("board"));
    const std::vector<HistoryDay> days = ReadDays(database, board);
    const std::string lastCollected = LastCollectTime(database, board);
    const std::optional<BoardFiles> boardFiles = LatestBoardFiles(database, board);
    // Everything is in memory by now, so the transaction ends before the slower work of making
    // pages and does not stay open through it.
    database.Execute("COMMIT");
    // Tested before WriteReport, so an empty history leaves DIR untouched and ends with an exit
    // code of its own.
    if (days.empty()) throw HistoryFailure{kHistoryEmptyExitCode, "the board has no days in the history"};
    WriteReport(*folder, board, days, lastCollected, boardFiles);
    return 0;
}

}  // namespace

int RunReport(Arguments arguments) {
    return RunHistoryCommand("report", Report, arguments, kReportOptions, kReportHelp);
}

}  // namespace duvo::stat
