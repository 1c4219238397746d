/*
 * Works out the database's place and the lock wait from the parsed options, and runs a history
 * command's body so that a database failure becomes a message under the command's name and an exit
 * code.
 */
#include "programs/duvostat/history/history_command_line.h"

#include "programs/duvostat/history/history_database.h"
#include "programs/duvostat/tool_output.h"

namespace duvo::stat {

namespace {

constexpr int kDefaultWait_s = 10;
constexpr int kMaxWait_s = 3600;

}  // namespace

std::string DatabasePath(const CommandLine& commandLine) {
    const std::optional<std::string> db = commandLine.Value("db");
    if (db && db->empty()) throw Failure{"--db needs a file name", true};
    return db ? *db : DefaultHistoryPath();
}

int BusyTimeout_ms(const CommandLine& commandLine) {
    const std::optional<std::string> wait = commandLine.Value("wait");
    // The limits are in seconds, the result in milliseconds: 10 gives 10000.
    return (wait ? ParseOptionNumber("wait", *wait, 0, kMaxWait_s) : kDefaultWait_s) * 1000;
}

int RunHistoryCommand(std::string_view command, int (*body)(const CommandLine&), Arguments arguments,
                      std::span<const OptionSpec> options, std::string_view help) {
    const std::optional<CommandLine> parsed = ParseCommandLine(arguments, options, help);
    if (!parsed) return 0;
    // Only HistoryFailure is caught; a plain Failure passes through to main.
    try {
        return body(*parsed);
    } catch (const HistoryFailure& failure) {
        WriteMessage(failure.message, std::string(command) + ": ");
        return failure.exitCode;
    }
}

}  // namespace duvo::stat
