#pragma once

// The options that collect, history and report share, and the one way they
// end on a database failure: its message, and its own exit code
// (history_database.h).

#include <span>
#include <string>
#include <string_view>

#include "programs/duvostat/command_line.h"
#include "programs/duvostat/commands.h"

namespace duvo::stat {

// --db FILE, or the default history (history_database.h).
std::string DatabasePath(const CommandLine& commandLine);

// --wait SECONDS (10 without it, at most an hour), in milliseconds.
int BusyTimeout_ms(const CommandLine& commandLine);

// Parses the command's arguments and runs `body`; a HistoryFailure is
// written after "duvostat: COMMAND: " and returns its exit code.
int RunHistoryCommand(std::string_view command, int (*body)(const CommandLine&), Arguments arguments,
                      std::span<const OptionSpec> options, std::string_view help);

}  // namespace duvo::stat
