#pragma once

// The numbers behind the activity chart's bars, kept apart from the drawing
// so they can be checked without a screen.
//
// percentActivity is stored in tenths of a percent. A bar shows it as a
// percentage with one decimal and stands 1.5 pixels high per percent.

#include <array>
#include <cstdint>
#include <string>

namespace duvo {

inline constexpr int kChartBars = 10;

// The value with exactly one decimal, right-aligned in at least 3
// characters and never cut: 455 -> "45.5", 5 -> "0.5", 1000 -> "100.0",
// -20 -> "-2.0", 0 -> "0.0".
std::string ActivityValueText(std::int16_t percentActivity);

// round(percent x 1.5), halves away from zero: 455 -> 68, 10 -> 2, 4 -> 1,
// 0 -> 0, -20 -> -3. Negative for negative activity.
std::int32_t ActivityBarHeight_px(std::int16_t percentActivity);

// The records the ten bars show: `startDay`, then each following day, back
// to 1 once past `dayCount` (so a `dayCount` of 1 or less gives day 1 from
// the second bar on).
std::array<std::int16_t, kChartBars> ChartDays(std::int16_t startDay, std::int16_t dayCount);

}  // namespace duvo
