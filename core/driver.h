#pragma once

// The program driver: start-up in a fixed order, then the browsing loop.
//
// The driver owns all run-time state. The screens plug in through
// ViewerScreens, one call each, so the loop and its key dispatch can be run
// with stand-ins, and so the core does not depend on the screens.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/day_record.h"
#include "core/reader_config.h"
#include "core/screen_seam.h"
#include "platform/front_end.h"
#include "platform/pc_platform.h"

namespace duvo {

struct ProgramState {
    ReaderConfig config;
    DayTable dayTable{};
    std::int16_t currentDay = 1;
    bool running = true;
    GraphicsSelection graphics;
};

// Everything after start-up step 1: loads the files, shows the title, runs
// the browsing loop. Stops by returning normally (X) or by a ProgramHalt.
void RunBrowser(PcPlatform& platform, ProgramState& state, const ViewerScreens& screens);

// Where a file failure's report is shown. On the PC standard output was the
// screen; a window started from a desktop menu has no terminal, so there the
// report is also written on the text screen at the cursor, and the picture
// stays until a key or a close before the program ends.
enum class ReportDisplay { StandardOutput, StandardOutputAndScreen };

// The line on standard error that goes with a file failure's report, after
// the terminal is given back: the program, the failure's words (what it was
// opening, the full name, the system's reason) and how to check the board.
// Terminal-safe: every byte outside printable ASCII is written as \xHH.
// Empty when there are no words.
std::string FailureLine(std::string_view program, std::string_view words);

// The whole program on a front end: registers the graphics resources, runs
// the browser, closes the front end, writes any report on standard output and
// returns the exit code. A file failure's words follow on standard error
// (FailureLine), and with StandardOutputAndScreen on the screen too, under
// the report, and under them `screenNote` (the window's words for a folder
// with no board).
int RunViewer(FrontEnd& frontEnd, const ViewerScreens& screens,
              ReportDisplay reportDisplay = ReportDisplay::StandardOutput, std::string_view screenNote = {});

}  // namespace duvo
