#pragma once

// The table's rows for slow and distant links: duvoread in a
// pseudo-terminal, with a terminal model (tests/support/terminal_model.h) on
// the far side that answers late, reads at a serial line's speed, or shows
// kitty pictures.
//
//   probe:   the kitty answer comes 600 ms (and 2 s) after the question;
//            the time until the title's picture arrives, against the
//            answer's own delay (the floor);
//   held key: Enter held for 30 presses at 30 a second on the record screen,
//            read at 960 B/s (9600 baud); the bytes still to come after the
//            release and the time until the screen settles, against the same
//            run with a terminal that never answers (every frame sent, the
//            anchor) and against one day's difference and its transfer time
//            (the floor);
//   hidden:  the chart's bytes other than the picture once kitty is known,
//            against the mosaic that a picture would hide (the anchor).

#include <filesystem>
#include <vector>

#include "bench/bench_table.h"

namespace duvo::bench {

// `trials` runs of the held key each way.
std::vector<TableRow> LinkRows(const std::filesystem::path& buildDir, const std::filesystem::path& boardDir, int trials);

}  // namespace duvo::bench
