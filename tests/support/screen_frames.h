#pragma once

// The graphics screens as the program draws them, for the tests that look at
// what a terminal makes of them: the chart of a table made to order or of
// the demo board, and the title.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/day_record.h"
#include "platform/pc_display.h"
#include "screens/chart_values.h"

namespace duvo::test {

// Day k is dated "03/kk/93"; days 1 to 10 carry the given activities (in
// tenths of a percent), the others 10 k.
DayTable ChartTable(const std::array<std::int16_t, kChartBars>& activities);

// The demo board's first ten activities, from the table it is built from.
std::array<std::int16_t, kChartBars> DemoActivities();

// The frames a graphics screen presents while `typed` is keyed in: the first
// before any key. The chart shows days 1 to 10.
std::vector<PcDisplay> ChartFrames(std::string_view typed, const DayTable& table);
std::vector<PcDisplay> TitleFrames(std::string_view typed);

}  // namespace duvo::test
