#pragma once

// The activity chart: ten days of percentActivity from `startDay`, wrapping
// to day 1 after `dayCount`. Returns after Enter, in text mode with the full
// text window. Works on its own copy of the table.

#include "core/day_record.h"
#include "platform/pc_platform.h"

namespace duvo {

void ShowActivityChart(PcPlatform& platform, GraphicsSelection graphics, const DayTable& dayTable, int startDay,
                       int dayCount);

}  // namespace duvo
