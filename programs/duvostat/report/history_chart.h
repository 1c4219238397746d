#pragma once

// The charts of the history's web page.
//
// The ten-day chart is the viewer's own: the activity chart screen drawn by
// the screens code on a display that no device shows, its 640x200 frame
// taken at the moment it waits for Enter, exactly as a sysop sees it.
//
// The longer views are the site's own SVG charts (site_chart.h).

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


}  // namespace duvo::stat
