// duvostat: the sysop's command-line tool for DUVO.DAT, the board's daily
// statistics. It lists, exports, imports and checks the file the viewer
// reads, with the viewer's own code for finding and loading it.

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "programs/duvostat/commands.h"
#include "programs/duvostat/tool_output.h"

namespace {

using duvo::stat::Arguments;

constexpr std::string_view kUsage =
    "Usage: duvostat COMMAND [OPTIONS] [ARGUMENTS]\n"
    "\n"
    "The sysop's tool for DUVO.DAT, the daily statistics that DuvoRead shows.\n"
    "\n"
    "Commands:\n"
    "  show     list the days, one row each, with the record screen's labels\n"
    "  export   write every record as CSV, TSV or JSON\n"
    "  import   build a DUVO.DAT from CSV, TSV or JSON\n"
    "  check    say whether the viewer can load a DUVO.DAT, and find impossible values\n"
    "  collect  keep the board's days in the history database, past the file's 25\n"
    "  history  list the days the history holds, or write 25 of them as a DUVO.DAT\n"
    "  boards   list the boards the history holds, or move one's history with it\n"
    "  report   write the history as a static web page\n"
    "\n"
    "Run \"duvostat COMMAND --help\" for a command's options.\n";

struct Command {
    std::string_view name;
    int (*run)(Arguments);
};

constexpr Command kCommands[] = {
    {"show", duvo::stat::RunShow},
    {"export", duvo::stat::RunExport},
    {"import", duvo::stat::RunImport},
    {"check", duvo::stat::RunCheck},
    {"collect", duvo::stat::RunCollect},
    {"history", duvo::stat::RunHistory},
    {"boards", duvo::stat::RunBoards},
    {"report", duvo::stat::RunReport},
};

int Fail(const duvo::stat::Failure& failure, std::string_view commandName) {
    const std::string context = commandName.empty() ? "" : std::string(commandName) + ": ";
    if (!failure.suggestHelp) {
        duvo::stat::WriteMessage(failure.message, context);
        return duvo::stat::kFailureExitCode;
    }
    // A usage error is one line, as scripts and shells expect, with its own
    // exit code so that a caller can tell it from a file that failed.
    const std::string helpCommand = commandName.empty() ? "" : std::string(commandName) + " ";
    duvo::stat::WriteMessage(failure.message + "; run \"duvostat " + helpCommand + "--help\" for help", context);
    return duvo::kUsageExitCode;
}

int Run(const std::vector<std::string_view>& arguments) {
    if (arguments.empty()) {
        return Fail({"a command is needed: show, export, import, check, collect, history, boards or report", true}, "");
    }
    const std::string_view name = arguments.front();
    if (name == "--help" || name == "-h" || name == "help") {
        duvo::stat::WriteStandardOutput(kUsage);
        return 0;
    }
    if (name == "--version") {
        duvo::stat::WriteStandardOutput("duvostat " DUVOSTAT_VERSION "\n");
        return 0;
    }
    for (const Command& command : kCommands) {
        if (command.name != name) continue;
        try {
            return command.run(Arguments(arguments).subspan(1));
        } catch (const duvo::stat::Failure& failure) {
            return Fail(failure, name);
        }
    }
    return Fail({"unknown command \"" + std::string(name) + "\"", true}, "");
}

}  // namespace

int main(int argc, char** argv) {
    duvo::stat::GuardStandardStreams();
    // Past a file size limit (ulimit -f) a write then fails with EFBIG and
    // is reported as any failed write is, where the signal would end the
    // program with a core and no word.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return Run(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const duvo::stat::Failure& failure) {
        // Only writing the help or the version can get here.
        return Fail(failure, "");
    }
}
