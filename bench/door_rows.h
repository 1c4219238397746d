#pragma once

// The table's rows for the door (duvoread --door): the bytes each screen
// change costs on a caller's line, and the time a day step takes to settle
// at 2400 baud.
//
//   bytes: the record screen of day 1 (a first paint), the day step to
//          day 2, and the chart's mosaic after it, as the door writes them,
//          against the floor (wire_floor.h) for the same cells with the
//          codes a BBS terminal reads: no ECH, no REP, CP437 glyphs of one
//          byte, LF only after CR;
//   2400 baud: the door on a pseudo-terminal whose far side reads 240 B/s
//          (tests/support/terminal_model.h); from Enter on day 1 to the
//          last byte of day 2, against the step's bytes at that speed plus
//          one frame (1/60 s).

#include <vector>

#include "bench/bench_table.h"
#include "bench/session_screens.h"

namespace duvo::bench {

// The bytes rows, which no timing moves.
std::vector<TableRow> DoorBytesRows(const SessionScreens& session);
// The 2400 baud row.
std::vector<TableRow> DoorSlowLineRows(const SessionScreens& session);

}  // namespace duvo::bench
