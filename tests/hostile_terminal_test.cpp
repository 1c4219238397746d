// A terminal is outside input too. The viewer against terminals that answer
// its graphics probe with garbage, with far too much or with too little,
// that send megabytes of random keys, stop reading its output, or resize
// without end: in every case it must not crash or hang, must keep its memory
// bounded (the keys held ahead, the probe's held answer and the key
// decoder's sequence all have caps), must give the terminal back, and must
// end with a documented exit code.
//
// Memory is checked loosely: the peak RSS of a hostile run against that of a
// quiet run in the same test, with a wide margin, as a guard against growth
// with the input (a 10 MB paste once cost 100 MB), not as a measure.

#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <random>
#include <string>
#include <thread>

#include "platform/terminal/terminal_front_end.h"
#include "tests/support/pty.h"
#include "tests/support/temp_board.h"
#include "tests/support/viewer_pty.h"

namespace duvo {
namespace {

using test::ConfigText;
using test::NumberedDayTable;
using test::TempBoard;
using test::Ending;
using test::ViewerOnPty;

constexpr std::string_view kProbeEnd = "\x1b[c";
constexpr long kMemoryMargin_kb = 16 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasureMemory = false;  // the sanitizer's own heap dwarfs the program's
#else
constexpr bool kMeasureMemory = true;
#endif

// Deterministic noise.
std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// The same without the keys that would end a screen (Enter, Ctrl-C, X, G)
// and without Esc, whose sequences can spell them too (keypad Enter), so
// that the program takes all of it where it is.
std::string RandomNonKeys(std::size_t count, unsigned seed, bool withEscape = false) {
    std::string bytes = RandomBytes(count, seed);
    for (char& byte : bytes) {
        if (std::string_view("\r\n\x03xXgG").find(byte) != std::string_view::npos || (byte == '\x1b' && !withEscape))
            byte = '.';
    }
    return bytes;
}

bool Exited(const Ending& ending, int code) { return WIFEXITED(ending.status) && WEXITSTATUS(ending.status) == code; }

class HostileTerminal : public ::testing::Test {
protected:
    void SetUp() override { board_.WriteDayTable("board/DUVO.DAT", NumberedDayTable()); }

    // The peak RSS of a quiet run: title, Enter, X.
    static long QuietPeak_kb() {
        static const long peak = [] {
            ViewerOnPty viewer;
            if (!viewer.WaitForOutput(kProbeEnd) || !viewer.Type("\x1b[?62c") || !viewer.ReachRecordScreen() ||
                !viewer.Type("x"))
                return 0L;
            return viewer.End().peakRss_kb;
        }();
        return peak;
    }

    static void ExpectBoundedMemory(const Ending& ending) {
        if (!kMeasureMemory) return;
        EXPECT_LT(ending.peakRss_kb, QuietPeak_kb() + kMemoryMargin_kb) << "quiet run: " << QuietPeak_kb() << " KB";
    }

    // After a hostile start: the program must still take keys, end on X
    // with 0, and give back the modes it found.
    static void ExpectUsableAndGivenBack(ViewerOnPty& viewer, const termios& before) {
        // A pause longer than the probe's budget and the decoder's timeout
        // ends whatever half answer is pending.
        viewer.Drain(700);
        // Behind whatever of the flood the program has still to take.
        ASSERT_EQ(viewer.Flood("\r"), 1u);
        ASSERT_TRUE(viewer.WaitForRow(0, "DUVO Reader!  Version 1.0")) << "the title no longer takes Enter";
        ASSERT_TRUE(viewer.Type("x"));
        const Ending ending = viewer.End();
        viewer.Drain();
        ASSERT_TRUE(ending.ended);
        EXPECT_TRUE(Exited(ending, 0)) << ending.status;
        EXPECT_EQ(viewer.Modes().c_lflag, before.c_lflag);
        ExpectBoundedMemory(ending);
    }

    TempBoard board_{ConfigText("Hostile Board", "A. Sysop", "board", "5")};
};

TEST_F(HostileTerminal, ProbeAnswersThatAreNoAnswers) {
    struct Case {
        const char* name;
        std::string answer;
    };
    const Case cases[] = {
        {"garbage", RandomNonKeys(4096, 1, true)},
        {"1 MB kitty answer", "\x1b_Gi=31;" + std::string(1 << 20, 'A') + "\x1b\\\x1b[?62;4c"},
        {"1 MB of parameters", "\x1b[?" + std::string(1 << 20, '4') + "c"},
        {"half a DA1, then silence", "\x1b[?62;"},
        {"half a kitty answer, then silence", "\x1b_Gi=31;O"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerOnPty viewer;
        ASSERT_TRUE(viewer.Started());
        const termios before = viewer.ModesAtStart();
        ASSERT_TRUE(viewer.WaitForOutput(kProbeEnd));
        ASSERT_EQ(viewer.Flood(c.answer), c.answer.size());
        ExpectUsableAndGivenBack(viewer, before);
    }
}

// 10 MB of random bytes on the record screen: the first X ends the program
// (0), or the first Ctrl-C (255); the keys are read a buffer at a time, as
// they are used.
TEST_F(HostileTerminal, TenMegabytesOfRandomKeys) {
    ViewerOnPty viewer;
    ASSERT_TRUE(viewer.Started());
    const termios before = viewer.ModesAtStart();
    ASSERT_TRUE(viewer.WaitForOutput(kProbeEnd));
    ASSERT_TRUE(viewer.Type("\x1b[?62c"));
    ASSERT_TRUE(viewer.ReachRecordScreen());
    viewer.KeepOutput(false);
    // The flood goes on after the program has given the terminal back, for
    // as long as the machine is slow: in the modes given back, Ctrl-\ and
    // Ctrl-Z would stop or quit the program in its last moments, so an
    // outcome would hang on the machine's speed. They are left out; Ctrl-C,
    // a key the program must take, stays (see below).
    std::string flood = RandomBytes(10 << 20, 2);
    for (char& byte : flood)
        if (byte == '\x1c' || byte == '\x1a') byte = '.';
    viewer.Flood(flood);
    const Ending ending = viewer.End();
    ASSERT_TRUE(ending.ended);
    // The flood goes on after the program has given the terminal back, and
    // a Ctrl-C in it then interrupts the program's last moments as it would
    // any program's. Raw mode takes no signal from the keys, so an interrupt
    // can only come after the give-back.
    const bool interruptedAfterGiveBack = WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == SIGINT;
    EXPECT_TRUE(Exited(ending, 0) || Exited(ending, 255) || interruptedAfterGiveBack) << ending.status;
    EXPECT_EQ(viewer.Modes().c_lflag, before.c_lflag);
    ExpectBoundedMemory(ending);
}

// A paste onto the title while the probe waits, 64 times the keys held
// ahead: no screen-ending key in it, so the title takes it all (it waits for
// Enter), and the memory stays flat.
TEST_F(HostileTerminal, PasteDuringTheProbe) {
    ViewerOnPty viewer;
    ASSERT_TRUE(viewer.Started());
    const termios before = viewer.ModesAtStart();
    ASSERT_TRUE(viewer.WaitForOutput(kProbeEnd));
    viewer.KeepOutput(false);
    const std::string paste = RandomNonKeys(256 << 10, 3);
    ASSERT_EQ(viewer.Flood(paste), paste.size());
    ExpectUsableAndGivenBack(viewer, before);
}

// The terminal stops reading for 10 s while keys still come, then hangs
// up: the program waits without spinning, and the hang-up ends it by SIGHUP;
// with SIGHUP ignored (nohup), by the failed write, with the output-lost
// exit code. Both stall side by side, so the test waits 10 s once.
TEST_F(HostileTerminal, StopsReadingForTenSecondsThenHangsUp) {
    ViewerOnPty byDefault;
    ViewerOnPty ignoringHangUp({.ignoreHangUp = true});
    for (ViewerOnPty* viewer : {&byDefault, &ignoringHangUp}) {
        ASSERT_TRUE(viewer->Started());
        ASSERT_TRUE(viewer->WaitForOutput(kProbeEnd));
        ASSERT_TRUE(viewer->Type("\x1b[?62c"));
        ASSERT_TRUE(viewer->ReachRecordScreen());
        ASSERT_TRUE(viewer->StallOutput()) << "the output never filled";
    }
    const long before_ms[] = {test::CpuTime_ms(byDefault.Pid()), test::CpuTime_ms(ignoringHangUp.Pid())};
    sleep(10);
    EXPECT_LT(test::CpuTime_ms(byDefault.Pid()) - before_ms[0], 100) << "CPU used while the terminal did not read";
    EXPECT_LT(test::CpuTime_ms(ignoringHangUp.Pid()) - before_ms[1], 100) << "CPU used while the terminal did not read";
    byDefault.HangUp();
    ignoringHangUp.HangUp();
    const Ending hungUp = byDefault.End();
    ASSERT_TRUE(hungUp.ended) << "still running 10 s after the hang-up";
    EXPECT_TRUE(WIFSIGNALED(hungUp.status) && WTERMSIG(hungUp.status) == SIGHUP) << hungUp.status;
    const Ending lost = ignoringHangUp.End();
    ASSERT_TRUE(lost.ended) << "SIGHUP ignored: still running 10 s after the hang-up";
    EXPECT_TRUE(Exited(lost, TerminalFrontEnd::kOutputLostExitCode)) << lost.status;
}

// A thousand resizes a second, through sizes too small for the picture and
// back, while keys step the days: every resize asks for a repaint, none may
// pile up, and the keys still arrive.
TEST_F(HostileTerminal, ResizesAThousandTimesASecondWhileKeysArrive) {
    ViewerOnPty viewer;
    ASSERT_TRUE(viewer.Started());
    const termios before = viewer.ModesAtStart();
    ASSERT_TRUE(viewer.WaitForOutput(kProbeEnd));
    ASSERT_TRUE(viewer.Type("\x1b[?62c"));
    ASSERT_TRUE(viewer.ReachRecordScreen());
    viewer.KeepOutput(false);
    const struct {
        unsigned short columns, rows;
    } sizes[] = {{80, 25}, {132, 50}, {40, 10}, {81, 25}, {80, 24}};
    for (int i = 0; i < 2000; ++i) {
        winsize size{};
        size.ws_col = sizes[i % 5].columns;
        size.ws_row = sizes[i % 5].rows;
        ioctl(viewer.Master(), TIOCSWINSZ, &size);
        if (i % 10 == 0) viewer.Type("\r");
        viewer.Drain();
        usleep(1000);
    }
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ioctl(viewer.Master(), TIOCSWINSZ, &size);
    ASSERT_TRUE(viewer.Type("x"));
    viewer.Drain(100);
    const Ending ending = viewer.End();
    viewer.Drain();
    ASSERT_TRUE(ending.ended);
    EXPECT_TRUE(Exited(ending, 0)) << ending.status;
    EXPECT_EQ(viewer.Modes().c_lflag, before.c_lflag);
    EXPECT_TRUE(viewer.Screen().RowText(0).starts_with("DUVO Reader!  Version 1.0"));
    ExpectBoundedMemory(ending);
}

// The front end itself: a paste while the probe waits is read only up to
// the cap, the rest left in the terminal; afterwards every key comes, in
// order, none lost.
TEST(HostileTerminalFrontEnd, KeysPastedDuringTheProbeAreHeldUpToTheCapAndNoneIsLost) {
    test::Pty pty;
    ASSERT_TRUE(pty.Ok());
    pty.Resize(80, 25, 640, 400);
    TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal(), TerminalEnvironment{false, false, "xterm", ""});
    PcDisplay display;
    frontEnd.Present(display);  // raw mode from here on
    pty.Output();

    constexpr std::size_t kPaste = 1 << 20;
    std::atomic<std::size_t> typed = 0;
    std::thread user([&] {
        const std::string chunk(4096, 'a');
        for (std::size_t sent = 0; sent < kPaste; sent += chunk.size()) {
            pty.Type(chunk);
            typed += chunk.size();
        }
    });
    while (typed == 0) usleep(1000);
    display.mode = DisplayMode::Graphics;
    frontEnd.Present(display);  // asks the probe, which nobody answers
    const std::size_t typedDuringProbe = typed;
    pty.Output();
    // Without the cap the whole paste would be read while the probe waits.
    EXPECT_LT(typedDuringProbe, kPaste / 2);

    std::size_t keys = 0;
    for (; keys < kPaste; ++keys) {
        const KeyEvent key = frontEnd.NextKey();
        if (key != KeyEvent::Character('a')) break;
    }
    user.join();
    EXPECT_EQ(keys, kPaste);
    frontEnd.Close();
}

}  // namespace
}  // namespace duvo
