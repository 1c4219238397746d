#pragma once

// The report's charts of a value a day, as SVG inside the page.
//
// In the viewer's palette and frame: black ground, a light blue band with
// the title in yellow, bars in a PC colour. A left axis carries value lines
// at round steps with their numbers, the bottom one a tick at each month's
// first day with the month's name (and the year under each January and the
// first label), and on a chart of two months or less a tick at the 8th,
// 15th, 22nd and 29th with the day's number. The picture keeps its own proportions at every width (no
// stretching, so its text is never distorted); the numbers themselves are
// in the table the page puts beside it.
//
// A day with no value (never collected) has no bar and is shaded over the
// plot's height, so a gap never reads as a zero; a day whose value is zero
// or below has no bar and no shade. Lines (moving averages) are drawn over
// the bars, broken where they have no value.

#include <optional>
#include <string>
#include <vector>

#include "programs/duvostat/board_date.h"

namespace duvo::stat {

struct ChartLine {
    std::string label;  // the legend's text
    int colour = 15;    // PC colour number
    std::vector<std::optional<double>> values;  // as many as the bars
};

struct DailyChart {
    std::string id;     // unique on its page; the title's and description's ids start with it
    std::string title;  // a plain text, escaped here
    std::string description;  // a plain text, escaped here
    int barColour = 4;  // PC colour number
    CalendarDate first;
    std::vector<std::optional<double>> values;  // one a calendar day from `first`
    std::vector<ChartLine> lines;
};

std::string DailyChartSvg(const DailyChart& chart);

// The chart's geometry, which the tests check bar by bar: bars of 70 % of a
// day's slot, centred in it, standing on the base row and reaching up to
// the scale's top value at the plot's top row.
inline constexpr int kChartWidth_px = 640;
inline constexpr int kChartHeight_px = 240;
inline constexpr int kPlotLeft_px = 56;
inline constexpr int kPlotRight_px = 632;
inline constexpr int kPlotTop_px = 36;
inline constexpr int kPlotBase_px = 200;

// The scale's round top for values up to `highest`, and its step.
struct ChartScale {
    double top = 1;
    double step = 1;
};
ChartScale ScaleFor(double highest);

}  // namespace duvo::stat
