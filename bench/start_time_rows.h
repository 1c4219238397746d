#pragma once

// The table's rows for the time from start to the first frame, each against
// a floor program started the same way, in runs interleaved A B A B so that
// a shared machine's noise falls on both alike. Reported: the median of the
// per-pair ratios, and each side's median time.
//
//   headless: duvoread-headless until its first frame file is written,
//             against that C program until its one line is on a pipe;
//   pty:      duvoread in an 80x25 pseudo-terminal until its first frame's
//             bytes have all come, against a C program that writes those
//             same bytes to the same kind of pseudo-terminal;
//   window:   duvoread-window until its first window-surface update, against
//             a program that only initialises SDL and shows one frame of a
//             window of the same size (both told by the same preloaded
//             library, on the same X display);
//   linking:  the headless and terminal programs linked to shared zlib,
//             libpng, tinfo and C++ runtime, as the Debian package links
//             them (a second build, sharedBuildDir), against the static
//             linking of `make`: what the upstream default saves at start.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_table.h"

namespace duvo::bench {

struct StartTimeSetup {
    std::filesystem::path buildDir;  // where the programs are
    std::filesystem::path benchDir;  // where the floor programs and the preload library are
    std::filesystem::path boardDir;  // the demo board, current for every run
    std::optional<std::string> xDisplay;  // ":N" when an X display is running for the window rows
    int pairs = 21;
    // A build configured with -DDUVOREAD_STATIC_LIBRARIES=OFF; its rows say
    // "not built" where it has no programs.
    std::filesystem::path sharedBuildDir;
};

std::vector<TableRow> StartTimeRows(const StartTimeSetup& setup);

}  // namespace duvo::bench
