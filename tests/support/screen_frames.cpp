/*
 * Prepares day tables for the activity chart and runs the real graphics screens on a headless
 * front end, returning the frames it recorded. Each run gets its own front end and platform, so no
 * state passes from one to the next. The keys are queued before the screen is shown, because the
 * call returns only when the screen is finished.
 */
#include "tests/support/screen_frames.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/headless/headless_front_end.h"
#include "platform/pc_platform.h"
#include "screens/activity_chart.h"
#include "screens/title_screen.h"

namespace duvo::test {

DayTable ChartTable(const std::array<std::int16_t, kChartBars>& activities) {
    DayTable table{};
    for (int day = 1; day <= kDayTableDays; ++day) {
        DayRecord& record = table.Day(day);
        char date[16];
        std::snprintf(date, sizeof date, "03/%02d/93", day);
        record.dateLength = 8;
        std::memcpy(record.dateCharacters.data(), date, 8);
        // The chart's days take the given values at index day - 1; day 12, beyond the ten bars,
        // gets 120.
        record.percentActivity = static_cast<std::int16_t>(day <= kChartBars ? activities[day - 1] : 10 * day);
    }
    return table;
}

std::array<std::int16_t, kChartBars> DemoActivities() {
    std::ifstream days(std::string(DUVO_SOURCE_DIR) + "/demo/days.tsv");
    std::string line;
    std::getline(days, line);  // the header
    std::array<std::int16_t, kChartBars> activities{};
    for (std::int16_t& activity : activities) {
        std::getline(days, line);
        std::istringstream fields(line);
        std::string field;
        // Seven reads into the same string leave the seventh column in it, index 6 counted from
        // zero. A missing file or a short table ends in an exception from stoi, as the text is
        // then empty.
        for (int k = 0; k <= 6; ++k) std::getline(fields, field, '\t');  // percentActivity
        activity = static_cast<std::int16_t>(std::stoi(field));
    }
    return activities;
}

std::vector<PcDisplay> ChartFrames(std::string_view typed, const DayTable& table) {
    HeadlessFrontEnd frontEnd;
    PcPlatform platform{frontEnd};
    frontEnd.QueueText(typed);
    RegisterGraphicsResources(platform.graphics, platform.console);
    // Where the record screen leaves the console: yellow, on the last row.
    platform.console.MoveCursor(1, 25);
    platform.console.SetTextColor(14);
    ShowActivityChart(platform, GraphicsSelection{}, table, 1, 10);
    return frontEnd.Frames();
}

std::vector<PcDisplay> TitleFrames(std::string_view typed) {
    HeadlessFrontEnd frontEnd;
    PcPlatform platform{frontEnd};
    frontEnd.QueueText(typed);
    RegisterGraphicsResources(platform.graphics, platform.console);
    ShowTitleScreen(platform, GraphicsSelection{});
    return frontEnd.Frames();
}

}  // namespace duvo::test
