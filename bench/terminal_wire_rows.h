#pragma once

// The table's rows for the bytes each screen change costs on the terminal:
// ours (the terminal front end's real output), the anchor (ncurses) and the
// floor (wire_floor.h), for the same pictures in the same order.
//
// Two streams are played, each painter starting on a fresh terminal: the
// record screen of day 1 alone (a first paint), and the session of
// session_screens.h (title, day 1, day 2, chart, day 2, and day 2 once more
// with nothing changed). The session is played once more for each terminal
// that shows pixels (kitty graphics, sixel), where the anchor is ncurses for
// the cells plus chafa's image of each graphics screen at the size ours
// sends. Every painter's cells are fed to a terminal emulator and checked
// against the picture after each step.

#include <vector>

#include "bench/bench_table.h"
#include "bench/session_screens.h"

namespace duvo::bench {

std::vector<TableRow> TerminalWireRows(const SessionScreens& session);

}  // namespace duvo::bench
