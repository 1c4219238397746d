#include "screens/chart_values.h"

#include <cstdlib>

#include "core/day_record.h"

namespace duvo {

// Both values are worked out from the integer tenths. A decimal fraction
// such as 0.1 has no exact binary form, so value x 1.5 computed in floating
// point can land a hair below a half (10 x 0.1 x 1.5 = 1.4999...) and round
// the wrong way; in integers every half is exact.

std::string ActivityValueText(std::int16_t percentActivity) {
    const int magnitude = std::abs(static_cast<int>(percentActivity));
    // The shortest text, "0.0", already fills the three-character field, so
    // no padding is ever needed.
    return (percentActivity < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
}

std::int32_t ActivityBarHeight_px(std::int16_t percentActivity) {
    // percent x 1.5 = tenths x 3 / 20; adding half the divisor (10) towards
    // the sign before the truncating division rounds halves away from zero.
    const std::int32_t scaled = std::int32_t{percentActivity} * 3;
    return (scaled + (scaled < 0 ? -10 : 10)) / 20;
}

std::array<std::int16_t, kChartBars> ChartDays(std::int16_t startDay, std::int16_t dayCount) {
    std::array<std::int16_t, kChartBars> days{};
    std::int16_t day = startDay;
    for (std::int16_t& barDay : days) {
        barDay = day;
        day = NextDay(day, dayCount);
    }
    return days;
}

}  // namespace duvo
