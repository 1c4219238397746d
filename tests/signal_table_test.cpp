// Every signal whose default action ends the program, on every kind of
// screen: build/duvoread on a pty of its own gets the signal while it waits
// for a key, and must still end by that signal (the crash signals with their
// core dump), with the terminal given back: the modes it had before the run,
// the cursor shown again after a picture that hid it, sixel display mode
// off, and the colours reset.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/temp_board.h"
#include "tests/support/viewer_pty.h"

namespace duvo {
namespace {

using test::ConfigText;
using test::NumberedDayTable;
using test::TempBoard;
using test::Ending;
using test::ViewerOnPty;
using test::ViewerOptions;

constexpr std::string_view kProbeEnd = "\x1b[c";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kSixelDisplayModeOn = "\x1b[?80h";
constexpr std::string_view kSixelDisplayModeOff = "\x1b[?80l";
constexpr std::string_view kResetAttributes = "\x1b[0m";

std::vector<int> EndingSignals() {
    std::vector<int> signals = {
        SIGTERM, SIGHUP, SIGINT,  SIGQUIT, SIGPIPE, SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
        SIGXFSZ, SIGSYS, SIGTRAP, SIGIO,   SIGPWR,  SIGSTKFLT, SIGILL,  SIGABRT, SIGSEGV,   SIGBUS,  SIGFPE,
    };
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) signals.push_back(number);
    return signals;
}

struct Screen {
    const char* name;
    bool recordScreen;        // else the title screen
    std::string_view answer;  // the terminal's answer to the graphics probe
    bool picture;             // shown as pixels, over cells that may not show the text
};

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

const Screen kScreens[] = {
    {"Text", true, "\x1b[?62c", false},
    {"Mosaic", false, "\x1b[?62c", false},
    {"Sixel", false, "\x1b[?62;4c", true},
    {"Kitty", false, "\x1b_Gi=31;OK\x1b\\\x1b[?62c", true},
};

// The program on `screen`, waiting for a key; the terminal's pixel size is
// known, so the probe asks no cell size.
bool ReachScreen(ViewerOnPty& viewer, const Screen& screen) {
    if (!viewer.WaitForOutput(kProbeEnd)) return false;
    const std::size_t afterProbe = viewer.Output().find(kProbeEnd) + kProbeEnd.size();
    if (!viewer.Type(screen.answer)) return false;
    // A picture ends with the cursor put back and hidden.
    if (screen.picture) {
        if (!viewer.WaitForOutput(std::string("\x1b" "8") + std::string(kHideCursor), afterProbe)) return false;
    } else if (!viewer.WaitForRow(23, "Hit [Enter]")) {
        return false;
    }
    // The title went out paced, with a device-attributes query after it:
    // answer it as a terminal does, or the record screen waits for it.
    if (screen.recordScreen && !(viewer.Type("\x1b[?62c\r") && viewer.WaitForRow(0, "DUVO Reader!  Version 1.0")))
        return false;
    viewer.Drain(20);
    return true;
}

// Whether the last `on` in `output` is followed by an `off`.
bool UndoneAtTheEnd(const std::string& output, std::string_view on, std::string_view off) {
    const std::size_t lastOn = output.rfind(on);
    return lastOn == std::string::npos || output.find(off, lastOn) != std::string::npos;
}

class SignalTable : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override { board_.WriteDayTable("board/DUVO.DAT", NumberedDayTable()); }

    TempBoard board_{ConfigText("Signal Board", "A. Sysop", "board", "5")};
};

TEST_P(SignalTable, EndingSignalsGiveTheTerminalBackAndEndByTheSignal) {
    const Screen& screen = GetParam();
    for (int signalNumber : EndingSignals()) {
        SCOPED_TRACE(std::string(strsignal(signalNumber)) + " (" + std::to_string(signalNumber) + ")");
        ViewerOnPty viewer({.width_px = 640, .height_px = 400});
        ASSERT_TRUE(viewer.Started());
        const termios before = viewer.ModesAtStart();
        ASSERT_TRUE(ReachScreen(viewer, screen));
        ASSERT_EQ(viewer.Modes().c_lflag & ICANON, 0u) << "not in raw mode";
        kill(viewer.Pid(), signalNumber);
        const Ending ending = viewer.End();
        viewer.Drain();
        ASSERT_TRUE(ending.ended);
        EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == signalNumber) << ending.status;
        const termios after = viewer.Modes();
        EXPECT_EQ(after.c_lflag, before.c_lflag) << "icanon " << !!(after.c_lflag & ICANON) << ", echo "
                                                 << !!(after.c_lflag & ECHO);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        const std::string& output = viewer.Output();
        EXPECT_TRUE(UndoneAtTheEnd(output, kHideCursor, kShowCursor)) << "cursor left hidden";
        EXPECT_TRUE(UndoneAtTheEnd(output, kSixelDisplayModeOn, kSixelDisplayModeOff)) << "sixel display mode left on";
        EXPECT_TRUE(output.ends_with(kResetAttributes)) << "colours not reset";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, SignalTable, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

// A terminal that has stopped reading in the middle of sixel pictures (each
// resize sends one anew) when the program is ended: what is queued for it is
// given up, and the give-back still goes, closing the picture's string
// first, so the shell's output is not taken for pixels.
TEST(SignalStall, AStalledSixelPictureIsClosedAndGivenBack) {
    TempBoard board(ConfigText("Signal Board", "A. Sysop", "board", "5"));
    board.WriteDayTable("board/DUVO.DAT", NumberedDayTable());
    ViewerOnPty viewer({.width_px = 640, .height_px = 400});
    ASSERT_TRUE(viewer.Started());
    ASSERT_TRUE(ReachScreen(viewer, kScreens[2]));
    int rows = 25;
    ASSERT_TRUE(viewer.StallOutputBy([&] {
        rows = rows == 25 ? 26 : 25;
        viewer.Resize(80, rows);
    })) << "the output never filled";
    kill(viewer.Pid(), SIGTERM);
    const Ending ending = viewer.End();
    viewer.Drain(200);
    ASSERT_TRUE(ending.ended);
    EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == SIGTERM) << ending.status;
    const std::string& output = viewer.Output();
    const std::size_t lastString = output.rfind("\x1bP");
    ASSERT_NE(lastString, std::string::npos) << "no sixel picture went out";
    EXPECT_NE(output.find("\x1b\\", lastString), std::string::npos) << "left inside the sixel string";
    EXPECT_TRUE(UndoneAtTheEnd(output, kHideCursor, kShowCursor)) << "cursor left hidden";
    EXPECT_TRUE(UndoneAtTheEnd(output, kSixelDisplayModeOn, kSixelDisplayModeOff)) << "sixel display mode left on";
    EXPECT_TRUE(output.ends_with(kResetAttributes)) << "colours not reset";
}

// The give-back comes before the default action, which still dumps core.
TEST(SignalCore, CrashSignalKeepsItsCoreDump) {
    TempBoard board(ConfigText("Signal Board", "A. Sysop", "board", "5"));
    board.WriteDayTable("board/DUVO.DAT", NumberedDayTable());
    ViewerOnPty viewer({.width_px = 640, .height_px = 400, .dumpCore = true});
    ASSERT_TRUE(viewer.Started());
    ASSERT_TRUE(ReachScreen(viewer, kScreens[0]));
    kill(viewer.Pid(), SIGSEGV);
    const Ending ending = viewer.End();
    ASSERT_TRUE(ending.ended && WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == SIGSEGV);
    EXPECT_NE(viewer.Modes().c_lflag & ICANON, 0u);
    if (!WCOREDUMP(ending.status)) GTEST_SKIP() << "no core dump here (core limit or core_pattern)";
    for (const auto& entry : std::filesystem::directory_iterator(board.Folder()))
        if (entry.path().filename().string().starts_with("core")) std::filesystem::remove(entry.path());
}

}  // namespace
}  // namespace duvo
