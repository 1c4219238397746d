#pragma once

// What duvostat writes besides its results' files: messages on standard
// error, results on standard output, and the guard that keeps the three
// standard streams apart from the files a command opens.

#include <string>
#include <string_view>

#include "programs/duvostat/failure.h"

namespace duvo::stat {

// Writes a message on standard error, each line after "duvostat: " and
// `context`, made safe for the terminal (see TerminalSafe).
void WriteMessage(std::string_view message, std::string_view context = "");

// Writes on standard output; a failure to do so is a Failure.
void WriteStandardOutput(std::string_view text);

// Run first: each of standard input, output and error that the caller left
// closed (as `duvostat import <&-` does) is opened on /dev/null, so that no
// file duvostat opens later takes its descriptor and is read or written as
// if it were that stream. Reading or writing a stream that was closed is
// then a Failure that says so.
void GuardStandardStreams();
bool StandardStreamWasClosed(int fd);

}  // namespace duvo::stat
