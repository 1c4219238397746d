#pragma once

// The table's rows for the peak resident memory of the terminal and window
// programs over a scripted session on the demo board (Enter on the title,
// Enter, G, Enter on the chart, X), as /usr/bin/time -v reports it. A run
// that does not end with exit code 0 after the X did not follow the script,
// and its row says so. The floor beside each is the floor program of the
// start-up rows, measured the same way.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_table.h"

namespace duvo::bench {

struct PeakMemorySetup {
    std::filesystem::path buildDir;
    std::filesystem::path benchDir;
    std::filesystem::path boardDir;
    std::optional<std::string> xDisplay;
};

std::vector<TableRow> PeakMemoryRows(const PeakMemorySetup& setup);

}  // namespace duvo::bench
