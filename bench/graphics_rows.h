#pragma once

// The table's rows for the bytes of the graphics screens as pixels, for the
// title and the chart at the frame's own 640x200, each against the best a
// user could get:
//   - our kitty PNG, compressed with zopfli and with zlib at level 9 (and
//     how long each takes; zopfli also at 1 iteration), against
//     `zopflipng -m` on the same frame;
//   - our sixel, against a run-length encoder that paints each six-row band
//     in its most frequent colour first and then only the other colours.
// Each encoding is decoded again and called exact only if every pixel comes
// back in its PC colour.

#include <vector>

#include "bench/bench_table.h"
#include "bench/session_screens.h"

namespace duvo::bench {

std::vector<TableRow> GraphicsRows(const SessionScreens& session);

}  // namespace duvo::bench
