#pragma once

// The screens a user sees in a short session on a board, as the real program
// draws them: the program runs on a front end that plays a fixed list of keys
// and keeps the display that was on view when each key was read.
//
// The session: Enter on the title, Enter on day 1 (the day step), G on
// day 2, Enter on the chart, X on day 2 again.

#include <filesystem>
#include <string>

#include "platform/pc_display.h"

namespace duvo::bench {

struct SessionScreens {
    PcDisplay title;
    PcDisplay firstDay;
    PcDisplay secondDay;
    PcDisplay chart;
    PcDisplay secondDayAgain;
};

// Runs the viewer in `boardFolder` (which holds DuvoRead.Cfg). Throws
// std::runtime_error, with the reason, if the session did not go as scripted.
SessionScreens RecordSession(const std::filesystem::path& boardFolder);

}  // namespace duvo::bench
