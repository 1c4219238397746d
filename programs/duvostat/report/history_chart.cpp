/*
 * Draws up to ten history days by running the viewer's chart screen against an in-memory front end
 * and copying out the frame it presented.
 */
#include "programs/duvostat/report/history_chart.h"

#include <algorithm>

#include "core/day_record.h"
#include "core/driver.h"
#include "platform/headless/headless_front_end.h"
#include "platform/pc_platform.h"
#include "screens/activity_chart.h"

namespace duvo::stat {

namespace {

constexpr int kChartDays = 10;

}  // namespace

std::unique_ptr<PcDisplay> DrawTenDayChart(std::span<const HistoryDay> days) {
    DayTable table{};
    const int count = static_cast<int>(std::min<std::size_t>(days.size(), kChartDays));
    // Table days count from 1, the span from 0; days past the tenth are ignored.
    for (int i = 0; i < count; ++i) table.Day(i + 1) = days[static_cast<std::size_t>(i)].record;

    HeadlessFrontEnd frontEnd;
    // Queued before the screen runs, because its wait for Enter has no other source of keys.
    frontEnd.QueueText("\n");
    const auto platform = std::make_unique<PcPlatform>(frontEnd);
    RegisterGraphicsResources(platform->graphics, platform->console);
    ShowActivityChart(*platform, GraphicsSelection{}, table, 1, std::max(count, 1));
    // The chart presents its frame once, when it waits for Enter.
    return std::make_unique<PcDisplay>(frontEnd.Frames().front());
}

}  // namespace duvo::stat
