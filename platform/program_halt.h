#pragma once

// How the program stops.
//
// The program never returns error codes through its own routines: the first
// failure ends the run. A stop is thrown as ProgramHalt and caught only at the
// entry point, which gives the terminal back, writes the report (if any) on
// standard output and exits with the code. This is the program's only use of
// exceptions; everything else that can go wrong is an invariant.

#include <string>

namespace duvo {

struct ProgramHalt {
    int exitCode = 0;
    // Written on standard output after the front end has closed; empty for
    // stops whose message went to the console (Ctrl-Break, graphics errors).
    std::string report;
    // The same failure in plain words for standard error: what the program
    // was doing, with which file (its full name, as the file system has it)
    // and why. Empty where the report says it all.
    std::string words = {};
};

inline constexpr int kCtrlBreakExitCode = 255;

}  // namespace duvo
