#pragma once

// The charts of the history's web page.
//
// The ten-day chart is the viewer's own: the activity chart screen drawn by
// the screens code on a display that no device shows, its 640x200 frame
// taken at the moment it waits for Enter, exactly as a sysop sees it.
//
// The longer views (30, 90 and 365 days) are SVG bar charts in the same
// palette and the same plain frame: a light blue band with the title in
// yellow, a double red frame, bars standing on row 196. SVG rather than a
// picture from the graphics kernel, because at 365 days a 640-pixel frame
// leaves under two pixels a bar and the kernel's fonts cannot label it
// readably, while an SVG stays sharp at a phone's width and a printer's;
// the numbers themselves are in the page's tables.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_display.h"
#include "programs/duvostat/board_date.h"
#include "programs/duvostat/history/history_store.h"

namespace duvo::stat {

// The viewer's chart of `days` (1 to 10 of them, the first drawn first),
// as the viewer draws it for a table of those days with dayCount set to
// their number. With fewer than 10 the bars wrap round, as in the viewer.
std::unique_ptr<PcDisplay> DrawTenDayChart(std::span<const HistoryDay> days);

// One bar a calendar day from `first` for `slots` days; a day with no value
// has no bar. Values below zero draw no bar.
struct ChartSeries {
    std::string title;           // ASCII
    int barColour = 4;           // PC colour number
    CalendarDate first;
    std::vector<std::optional<double>> values;  // one per calendar day
};

std::string BarChartSvg(const ChartSeries& series);

}  // namespace duvo::stat
