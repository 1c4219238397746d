#pragma once

// The table's rows for what drawing each screen into the model costs, from
// the Google Benchmark runs of draw_cost_bench.cpp, as a fraction of one
// frame at 60 Hz.

#include <vector>

#include "bench/bench_table.h"

namespace duvo::bench {

// `minTime_s` is Google Benchmark's least time per benchmark.
std::vector<TableRow> DrawCostRows(double minTime_s);

}  // namespace duvo::bench
