// duvostat boards: the boards the history holds, and a board's history
// kept as one when the board moves.

#include "programs/duvostat/history/history_command_line.h"
#include "programs/duvostat/history/history_database.h"
#include "programs/duvostat/history/history_store.h"
#include "programs/duvostat/history/history_text.h"
#include "programs/duvostat/pc_text.h"
#include "programs/duvostat/tool_output.h"

namespace duvo::stat {

namespace {

constexpr std::string_view kBoardsHelp =
    "Usage: duvostat boards [--db FILE] [--wait SECONDS]\n"
    "       duvostat boards --move OLD NEW [--db FILE] [--wait SECONDS]\n"
    "\n"
    "Lists the boards the history holds: each one's key (the path of its\n"
    "DUVO.DAT), its name and its days. With --move, the board OLD has moved\n"
    "to NEW: its history goes on under NEW's key, so the next collect there\n"
    "adds to it instead of starting another.\n"
    "\n"
    "  --move OLD NEW  OLD: the board's key, its DUVO.DAT or folder (as it was),\n"
    "                  or its name; NEW: its DUVO.DAT or the folder holding it,\n"
    "                  which must have no history of its own\n"
    "  --db FILE       the history database (see collect)\n"
    "  --wait SECONDS  how long to wait for a lock (default 10)\n"
    "  --help          show this help\n";

// --move carries no value of its own: OLD and NEW arrive as plain arguments, so Boards has to
// count them itself.
constexpr OptionSpec kBoardsOptions[] = {{"db", 0, true}, {"wait", 0, true}, {"move", 0, false}};

int Boards(const CommandLine& commandLine) {
    const std::vector<std::string>& names = commandLine.Positionals();
    if (!commandLine.Has("move")) {
        // A name without --move is refused, so "boards OLD NEW" with the option forgotten is not
        // taken for a request to list.
        if (!names.empty()) throw Failure{"boards takes no arguments without --move (\"" + names.front() + "\")", true};
        // Read access never creates the database: a missing one ends as "no history yet".
        HistoryDatabase database(DatabasePath(commandLine), HistoryAccess::Read, BusyTimeout_ms(commandLine));
        WriteStandardOutput(BoardListText(database));
        return 0;
    }
    // Checked before the database is opened, because opening it for writing makes a missing folder
    // and file.
    if (names.size() != 2) throw Failure{"--move takes the board's OLD place and its NEW one", true};
    HistoryDatabase database(DatabasePath(commandLine), HistoryAccess::Write, BusyTimeout_ms(commandLine));
    // The line end is added after TerminalSafe, so it is not part of the text that call works on.
    WriteStandardOutput(TerminalSafe(MoveBoard(database, names[0], names[1])) + "\n");
    return 0;
}

}  // namespace

int RunBoards(Arguments arguments) {
    // The body and its options go in together: Boards may ask only for names that kBoardsOptions
    // lists, and --db and --wait are read by the shared helpers.
    return RunHistoryCommand("boards", Boards, arguments, kBoardsOptions, kBoardsHelp);
}

}  // namespace duvo::stat
