#pragma once

// The table's rows for the bytes of the graphics screens as pixels: our kitty
// PNG and our sixel for the title and the chart, against chafa's kitty and
// sixel output for the same frames and against the raw 4-bit frame (64,000
// bytes), all at the frame's own 640x200. Each encoding is decoded again and
// called exact only if every pixel comes back in its PC colour.

#include <vector>

#include "bench/bench_table.h"
#include "bench/session_screens.h"

namespace duvo::bench {

std::vector<TableRow> GraphicsRows(const SessionScreens& session);

}  // namespace duvo::bench
