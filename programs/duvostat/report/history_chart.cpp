#include "programs/duvostat/report/history_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/day_record.h"
#include "core/driver.h"
#include "platform/headless/headless_front_end.h"
#include "platform/pc_palette.h"
#include "platform/pc_platform.h"
#include "screens/activity_chart.h"

namespace duvo::stat {

namespace {

constexpr int kChartDays = 10;

// The viewer's chart geometry, which the long views share.
constexpr int kBandBottom_px = 19;
// Bars stand on row 180 and reach up to row 41, leaving room for the scale
// above them and the first and last date below.
constexpr int kBaseRow_px = 180;
constexpr int kTallestBar_px = 140;
constexpr int kPlotLeft_px = 10;
constexpr int kPlotRight_px = 629;

std::string Colour(int pcColour) {
    const Rgb& rgb = kPcPalette[static_cast<std::size_t>(pcColour & 15)];
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb.red, rgb.green, rgb.blue);
    return text;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string shown = text;
    while (shown.back() == '0') shown.pop_back();
    if (shown.back() == '.') shown.pop_back();
    return shown;
}

std::string ScaleText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, value == std::floor(value) ? "%.0f" : "%.1f", value);
    return text;
}

}  // namespace

std::unique_ptr<PcDisplay> DrawTenDayChart(std::span<const HistoryDay> days) {
    DayTable table{};
    const int count = static_cast<int>(std::min<std::size_t>(days.size(), kChartDays));
    for (int i = 0; i < count; ++i) table.Day(i + 1) = days[static_cast<std::size_t>(i)].record;

    HeadlessFrontEnd frontEnd;
    frontEnd.QueueText("\n");
    const auto platform = std::make_unique<PcPlatform>(frontEnd);
    RegisterGraphicsResources(platform->graphics, platform->console);
    ShowActivityChart(*platform, GraphicsSelection{}, table, 1, std::max(count, 1));
    // The chart presents its frame once, when it waits for Enter.
    return std::make_unique<PcDisplay>(frontEnd.Frames().front());
}

std::string BarChartSvg(const ChartSeries& series) {
    const int slots = std::max<int>(1, static_cast<int>(series.values.size()));
    double highest = 0;
    for (const auto& value : series.values) {
        if (value) highest = std::max(highest, *value);
    }
    const double slot_px = static_cast<double>(kPlotRight_px - kPlotLeft_px + 1) / slots;
    const double barWidth_px = std::max(1.0, slot_px * 0.7);

    std::string svg = "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 640 200\" "
                      "preserveAspectRatio=\"none\" font-family=\"monospace\" font-size=\"13\" role=\"img\" aria-label=\"" + series.title + "\">\n";
    svg += "<title>" + series.title + "</title>\n";
    svg += "<rect width=\"640\" height=\"200\" fill=\"" + Colour(0) + "\"/>\n";
    svg += "<rect width=\"640\" height=\"" + std::to_string(kBandBottom_px + 1) + "\" fill=\"" + Colour(9) + "\"/>\n";
    svg += "<rect x=\"0.5\" y=\"20.5\" width=\"639\" height=\"179\" fill=\"none\" stroke=\"" + Colour(4) + "\"/>\n";
    svg += "<rect x=\"1.5\" y=\"21.5\" width=\"637\" height=\"177\" fill=\"none\" stroke=\"" + Colour(4) + "\"/>\n";
    svg += "<text x=\"4\" y=\"15\" fill=\"" + Colour(14) + "\">" + series.title + "</text>\n";
    svg += "<text x=\"4\" y=\"36\" fill=\"" + Colour(5) + "\">top " + ScaleText(highest) + "</text>\n";
    svg += "<text x=\"4\" y=\"195\" fill=\"" + Colour(6) + "\">" + IsoDateText(series.first) + "</text>\n";
    const CalendarDate last = DateOfDayNumber(DayNumber(series.first) + slots - 1);
    svg += "<text x=\"636\" y=\"195\" text-anchor=\"end\" fill=\"" + Colour(6) + "\">" + IsoDateText(last) + "</text>\n";

    svg += "<g fill=\"" + Colour(series.barColour) + "\">\n";
    for (int slot = 0; slot < slots; ++slot) {
        const auto& value = series.values[static_cast<std::size_t>(slot)];
        if (!value || *value <= 0 || highest <= 0) continue;
        const double height_px = std::max(1.0, *value / highest * kTallestBar_px);
        svg += "<rect x=\"" + Number(kPlotLeft_px + slot * slot_px) + "\" y=\"" +
               Number(kBaseRow_px + 1 - height_px) + "\" width=\"" + Number(barWidth_px) + "\" height=\"" +
               Number(height_px) + "\"/>\n";
    }
    svg += "</g>\n";
    return svg + "</svg>\n";
}

}  // namespace duvo::stat
