#pragma once

// How a duvostat command fails: it throws a Failure, and main ends duvostat
// with the message on standard error and exit code 64 for a usage error (as
// in sysexits.h) or 2 for a file that cannot be read or written. Parsers and
// readers include this alone; writing the message is tool_output.h's.

#include <string>
#include <string_view>

#include "programs/program_messages.h"

namespace duvo::stat {

// A usage error ends with kUsageExitCode (program_messages.h).
inline constexpr int kFailureExitCode = 2;

struct Failure {
    std::string message;  // one line or several, each printed after "duvostat: "
    bool suggestHelp = false;  // a usage error: point at the command's --help
};

// A text from an input, in quotes for a message, cut short so a runaway
// cell or a binary file stays readable.
std::string QuoteForMessage(std::string_view text);

}  // namespace duvo::stat
