#pragma once

// The table's rows for the history: `duvostat collect` of a day's DUVO.DAT
// (one day new, one changed, the other 23 as before) into a database that
// already holds ten years (3,650 days) of the board, and `duvostat report`
// of those ten years. Each is run as cron runs it, a process from start to
// end, against the anchor a sysop would reach for instead: sqlite3's own
// .import of the same rows as CSV (the day's 25 rows into a copy of the
// same database; the ten years' rows for the report), in runs interleaved
// A B A B. Reported: each side's median and the median of the pair ratios.
// Then the day's collect into a hundred years (36,525 days) as cron runs it,
// after yesterday's collect, and once more after another program wrote the
// file in between, which costs collect its full check.
// Then the day's collect into a hundred years (36,500 days) as cron runs
// it daily, after yesterday's collect, and once more after another program
// wrote the file in between, which costs collect its full check.

#include <filesystem>
#include <vector>

#include "bench/bench_table.h"

namespace duvo::bench {

std::vector<TableRow> HistoryRows(const std::filesystem::path& buildDir, int pairs);

}  // namespace duvo::bench
