/*
 * Turns a chart's daily values into one SVG text. The highest value among bars and lines goes
 * through ScaleFor to give a round top and step, and two small functions in DailyChartSvg then map
 * values to heights and days to columns. SVG paints in document order, so the order of the appends
 * is the stacking order: ground, shaded gaps, value lines, bars, trend lines, axes. A slot's index
 * is its distance in days from the chart's first date, so a day without a value must still hold
 * its place or every later date shifts.
 */
#include "programs/duvostat/report/site_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/pc_palette.h"
#include "programs/duvostat/report/history_report.h"
#include "programs/duvostat/report/site_calendar.h"

namespace duvo::stat {

namespace {

constexpr int kBandBottom_px = 20;
constexpr int kTickLength_px = 5;
constexpr int kMonthRow_px = 216;
constexpr int kYearRow_px = 232;
// A label's width at the chart's font size, for leaving out one that would
// touch the one before it.
constexpr double kCharacterWidth_px = 7.8;
// 62 days is the longest that two months in a row can be, as July with August.
constexpr int kWeekTicksUpTo_days = 62;

// The mask keeps the index within 0 to 15, so a colour of 16 wraps to 0 instead of reading past
// the sixteenth entry. The buffer holds exactly seven characters and the terminator.
std::string Colour(int pcColour) {
    const Rgb& rgb = kPcPalette[static_cast<std::size_t>(pcColour & 15)];
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb.red, rgb.green, rgb.blue);
    return text;
}

// A coordinate: at most two decimals, no trailing zeros.
std::string Number(double value) {
    // The format puts a point in every finite number, and that point stops the stripping of zeros:
    // 200.00 becomes 200 and not 2, and 12.50 becomes 12.5. A tiny negative such as -0.001 rounds
    // to -0.00, is stripped to -0 and ends as 0.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string shown = text;
    while (shown.back() == '0') shown.pop_back();
    if (shown.back() == '.') shown.pop_back();
    return shown == "-0" ? "0" : shown;
}

std::string ScaleText(double value) {
    char text[32];
    if (value == std::floor(value)) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%.1f", value);
    }
    return text;
}

// The text goes in as it stands, so a caller must escape what may hold markup. With an empty
// anchor the attribute is left out and SVG starts the text at x.
std::string Text(double x, double y, const std::string& anchor, int colour, const std::string& text) {
    return "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\"" +
           (anchor.empty() ? "" : " text-anchor=\"" + anchor + "\"") + " fill=\"" + Colour(colour) + "\">" + text +
           "</text>\n";
}

}  // namespace

// Aims at about four steps. For 37 the rough step is 9.25 and the power 1; the first factor that
// reaches it is 10, so the step is 10 and the top 40.
ChartScale ScaleFor(double highest) {
    // Written as a negation so that a NaN lands here too. The top is thus above zero, which the
    // division by it in DailyChartSvg needs.
    if (!(highest > 0)) return {1, 1};
    const double rough = highest / 4;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (factor * power >= rough) {
            step = factor * power;
            break;
        }
    }
    // The small subtraction keeps an exact multiple from gaining a step through rounding: 100 with
    // a step of 25 must stay at 4 steps.
    return {step * std::ceil(highest / step - 1e-9), step};
}

std::string DailyChartSvg(const DailyChart& chart) {
    // At least one slot, even without values, so that the slot's width is never a division by
    // zero.
    const int slots = std::max<int>(1, static_cast<int>(chart.values.size()));
    double highest = 0;
    for (const auto& value : chart.values) {
        if (value) highest = std::max(highest, *value);
    }
    // The lines count too, as one may rise above the bars and would otherwise leave the plot.
    for (const ChartLine& line : chart.lines) {
        for (const auto& value : line.values) {
            if (value) highest = std::max(highest, *value);
        }
    }
    const ChartScale scale = ScaleFor(highest);
    const double slot_px = static_cast<double>(kPlotRight_px - kPlotLeft_px) / slots;
    const double plotHeight_px = kPlotBase_px - kPlotTop_px;
    // SVG's y grows downward, so the callers subtract this height from the base row. With a top of
    // 40, a value of 10 is 41 of the plot's 164 pixels.
    const auto heightOf = [&](double value) { return value / scale.top * plotHeight_px; };
    const auto slotLeft = [&](int slot) { return kPlotLeft_px + slot * slot_px; };

    std::string svg = "<svg class=\"chart\" viewBox=\"0 0 " + std::to_string(kChartWidth_px) + " " +
                      std::to_string(kChartHeight_px) + "\" font-family=\"monospace\" font-size=\"13\" role=\"img\" "
                      "aria-labelledby=\"" + chart.id + "-title " + chart.id + "-desc\">\n";
    svg += "<title id=\"" + chart.id + "-title\">" + EscapeHtml(chart.title) + "</title>\n";
    svg += "<desc id=\"" + chart.id + "-desc\">" + EscapeHtml(chart.description) + "</desc>\n";
    svg += "<rect class=\"ground\" width=\"640\" height=\"240\" fill=\"" + Colour(0) + "\"/>\n";
    svg += "<rect class=\"band\" width=\"640\" height=\"" + std::to_string(kBandBottom_px) + "\" fill=\"" + Colour(9) +
           "\"/>\n";
    svg += "<text class=\"heading\" x=\"6\" y=\"15\" fill=\"" + Colour(14) + "\">" + EscapeHtml(chart.title) + "</text>\n";

    // The days never collected, shaded, one rectangle a run.
    svg += "<g class=\"gaps\" fill=\"" + Colour(8) + "\">\n";
    // The emptiness test comes first because a chart without values still has one slot, and
    // indexing its vector would be out of range.
    for (int slot = 0; slot < slots;) {
        if (chart.values.empty() || chart.values[static_cast<std::size_t>(slot)]) {
            ++slot;
            continue;
        }
        int end = slot;
        while (end < slots && !chart.values[static_cast<std::size_t>(end)]) ++end;
        svg += "<rect x=\"" + Number(slotLeft(slot)) + "\" y=\"" + std::to_string(kPlotTop_px) + "\" width=\"" +
               Number((end - slot) * slot_px) + "\" height=\"" + Number(plotHeight_px) + "\"/>\n";
        // The run's end is either a day with a value or the end of the chart, so no slot is shaded
        // twice.
        slot = end;
    }
    svg += "</g>\n";

    // The value lines and their numbers.
    svg += "<g class=\"scale\" stroke=\"" + Colour(8) + "\">\n";
    // Repeated adding can drift just past the top, and the tolerance keeps the top line from being
    // lost. It starts one step up, since the axis is drawn on the base row.
    for (double value = scale.step; value <= scale.top + 1e-9; value += scale.step) {
        const std::string y = Number(kPlotBase_px - heightOf(value));
        svg += "<line x1=\"" + std::to_string(kPlotLeft_px) + "\" y1=\"" + y + "\" x2=\"" +
               std::to_string(kPlotRight_px) + "\" y2=\"" + y + "\"/>\n";
    }
    svg += "</g>\n";
    // These texts stand outside the group above, or they would inherit its stroke.
    for (double value = 0; value <= scale.top + 1e-9; value += scale.step) {
        svg += Text(kPlotLeft_px - 6, kPlotBase_px - heightOf(value) + 4, "end", 7, ScaleText(value));
    }

    svg += "<g class=\"bars\" fill=\"" + Colour(chart.barColour) + "\">\n";
    for (int slot = 0; slot < static_cast<int>(chart.values.size()); ++slot) {
        const auto& value = chart.values[static_cast<std::size_t>(slot)];
        if (!value || *value <= 0) continue;
        // A small value keeps a bar one pixel high: 2 on a scale to 1000 would be a third of a
        // pixel and look like a zero.
        const double height_px = std::max(1.0, heightOf(*value));
        svg += "<rect x=\"" + Number(slotLeft(slot) + slot_px * 0.15) + "\" y=\"" + Number(kPlotBase_px - height_px) +
               "\" width=\"" + Number(slot_px * 0.7) + "\" height=\"" + Number(height_px) + "\"/>\n";
    }
    svg += "</g>\n";

    for (std::size_t index = 0; index < chart.lines.size(); ++index) {
        const ChartLine& line = chart.lines[index];
        std::string points;
        // Ends the current run of points as its own polyline, so that a missing value breaks the
        // line instead of being bridged.
        const auto flush = [&] {
            if (!points.empty()) {
                svg += "<polyline class=\"trend trend-" + std::to_string(index) +
                       "\" fill=\"none\" stroke-width=\"2\" stroke=\"" + Colour(line.colour) +
                       "\" points=\"" + points + "\"/>\n";
            }
            points.clear();
        };
        for (int slot = 0; slot < static_cast<int>(line.values.size()) && slot < slots; ++slot) {
            const auto& value = line.values[static_cast<std::size_t>(slot)];
            if (!value) {
                flush();
                continue;
            }
            if (!points.empty()) points += " ";
            points += Number(slotLeft(slot) + slot_px / 2) + "," + Number(kPlotBase_px - heightOf(*value));
        }
        // The last run has no missing value after it to close it.
        flush();
        const double legendY = kPlotTop_px + 14 + 16 * static_cast<double>(index);
        svg += "<line class=\"trend-" + std::to_string(index) + "\" x1=\"440\" y1=\"" + Number(legendY - 4) + "\" x2=\"460\" y2=\"" + Number(legendY - 4) +
               "\" stroke-width=\"2\" stroke=\"" + Colour(line.colour) + "\"/>\n";
        svg += Text(466, legendY, "", line.colour, EscapeHtml(line.label));
    }

    // The axes, over the bars, and a tick at each month's first day.
    svg += "<g class=\"axes\" stroke=\"" + Colour(7) + "\">\n";
    svg += "<line x1=\"" + std::to_string(kPlotLeft_px) + "\" y1=\"" + std::to_string(kPlotTop_px) + "\" x2=\"" +
           std::to_string(kPlotLeft_px) + "\" y2=\"" + std::to_string(kPlotBase_px) + "\"/>\n";
    svg += "<line x1=\"" + std::to_string(kPlotLeft_px) + "\" y1=\"" + std::to_string(kPlotBase_px) + "\" x2=\"" +
           std::to_string(kPlotRight_px) + "\" y2=\"" + std::to_string(kPlotBase_px) + "\"/>\n";
    std::string labels;
    // Far enough left that the first label always passes the spacing test.
    double lastLabel_px = -1000;
    bool yearShown = false;
    const long firstNumber = DayNumber(chart.first);
    for (int slot = 0; slot < slots; ++slot) {
        const CalendarDate date = DateOfDayNumber(firstNumber + slot);
        const bool monthStart = date.day == 1;
        // A chart of a month or two also marks its weeks by the day of the month.
        const bool week = slots <= kWeekTicksUpTo_days && date.day % 7 == 1 && !monthStart;
        // Slot 0 goes on even when it is no tick, so a chart that starts on the 17th is labelled
        // with that day and its month.
        if (!monthStart && !week && slot != 0) continue;
        const double x = slotLeft(slot);
        if (week) {
            svg += "<line x1=\"" + Number(x) + "\" y1=\"" + std::to_string(kPlotBase_px) + "\" x2=\"" + Number(x) +
                   "\" y2=\"" + std::to_string(kPlotBase_px + kTickLength_px) + "\"/>\n";
            if (x >= lastLabel_px + 6) {
                const std::string day = std::to_string(date.day);
                labels += Text(x, kMonthRow_px, "", 7, day);
                lastLabel_px = x + kCharacterWidth_px * static_cast<double>(day.size());
            }
            continue;
        }
        if (monthStart) {
            svg += "<line x1=\"" + Number(x) + "\" y1=\"" + std::to_string(kPlotBase_px) + "\" x2=\"" + Number(x) +
                   "\" y2=\"" + std::to_string(kPlotBase_px + kTickLength_px) + "\"/>\n";
        }
        // A label that would crowd the one before is dropped before the year is handled, so the
        // first year waits for a label that is drawn. The tick above is already in place.
        if (x < lastLabel_px + 6) continue;
        std::string name(MonthName(date.month).substr(0, 3));
        if (!monthStart) name = std::to_string(date.day) + " " + name;
        labels += Text(x, kMonthRow_px, "", 7, name);
        if (!yearShown || date.month == 1) {
            labels += Text(x, kYearRow_px, "", 7, std::to_string(date.year));
            yearShown = true;
        }
        lastLabel_px = x + kCharacterWidth_px * static_cast<double>(name.size());
    }
    svg += "</g>\n" + labels;
    return svg + "</svg>\n";
}

}  // namespace duvo::stat
