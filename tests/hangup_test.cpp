// The viewer when its link goes away, and while it waits: build/duvoread on a
// pseudo-terminal of its own, as over SSH. Once the terminal hangs up, or the
// output's reader is gone, the program must end instead of looping on the
// errors; while it waits for a key it must sleep. Both are measured as the
// CPU time the process uses, not by the clock, so a slow machine cannot
// make the tests fail and a busy loop cannot pass them.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/temp_board.h"
#include "tests/support/viewer_pty.h"

namespace duvo {
namespace {

using test::ConfigText;
using test::NumberedDayTable;
using test::TempBoard;

using test::AwaitEnd;
using test::CpuTime_ms;
using test::Ending;
using test::ViewerOnPty;

constexpr long kCpuBudget_ms = 50;

const std::string& ProgramPath() {
    static const std::string path = std::string(DUVO_BUILD_DIR) + "/duvoread";
    return path;
}

class Hangup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(ProgramPath())) << ProgramPath() << " not built";
        board_.WriteDayTable("board/DUVO.DAT", NumberedDayTable());
    }

    TempBoard board_{ConfigText("Hangup Board", "A. Sysop", "board", "5")};
};

TEST_F(Hangup, WaitingForAKeyTakesNoCpu) {
    ViewerOnPty viewer;
    ASSERT_TRUE(viewer.Started());
    ASSERT_TRUE(viewer.ReachRecordScreen());
    const long before_ms = CpuTime_ms(viewer.Pid());
    sleep(1);
    EXPECT_LT(CpuTime_ms(viewer.Pid()) - before_ms, kCpuBudget_ms) << "CPU used in 1 s of waiting";
}

TEST_F(Hangup, HangUpEndsTheProgramWithoutSpinning) {
    struct Case {
        const char* name;
        bool ignoreHangUp;
        // How the program must end: by SIGHUP, or (SIGHUP ignored, as under
        // nohup) by the end of its input, which stops it like Ctrl-Break.
        int endingSignal;
        int exitCode;
    };
    for (const Case& c : {Case{"SIGHUP", false, SIGHUP, 0}, Case{"SIGHUP ignored, so EIO", true, 0, 255}}) {
        SCOPED_TRACE(c.name);
        ViewerOnPty viewer({.ignoreHangUp = c.ignoreHangUp});
        ASSERT_TRUE(viewer.Started());
        ASSERT_TRUE(viewer.ReachRecordScreen());
        const long before_ms = CpuTime_ms(viewer.Pid());
        viewer.HangUp();
        const Ending ending = viewer.End();
        ASSERT_TRUE(ending.ended) << "still running 10 s after the hang-up";
        EXPECT_LT(ending.cpu_ms - before_ms, kCpuBudget_ms) << "CPU used after the hang-up";
        if (c.endingSignal != 0) {
            EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == c.endingSignal);
        } else {
            EXPECT_TRUE(WIFEXITED(ending.status) && WEXITSTATUS(ending.status) == c.exitCode);
        }
    }
}

// A kill signal must end the program at once, with the terminal's modes put
// back and its give-back bytes sent, even while its output does not drain.
TEST_F(Hangup, KillSignalsEndTheProgramWhileTheTerminalIsNotReading) {
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signalNumber));
        ViewerOnPty viewer;
        ASSERT_TRUE(viewer.Started());
        const termios before = viewer.ModesAtStart();
        ASSERT_TRUE(viewer.ReachRecordScreen());
        ASSERT_TRUE(viewer.StallOutput()) << "the output never filled";
        kill(viewer.Pid(), signalNumber);
        const Ending ending = viewer.End();
        ASSERT_TRUE(ending.ended) << "still running 10 s after the signal";
        EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == signalNumber) << ending.status;
        const termios after = viewer.Modes();
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        // What was queued is given up, not the give-back: the colours are
        // reset last, so the shell's output is not in the viewer's.
        viewer.Drain(200);
        EXPECT_TRUE(viewer.Output().ends_with("\x1b[0m")) << "the stream ends without its give-back";
    }
}

// SSH without a terminal: keys and picture through pipes. When the reader
// of the picture is gone, the next picture ends the program: by SIGPIPE, or,
// when the parent ignores SIGPIPE (`trap '' PIPE`), by the failed write, with
// the output-lost exit code, instead of reading and painting on for ever.
TEST_F(Hangup, OutputReaderGoneEndsTheProgram) {
    struct Case {
        const char* name;
        void (*sigpipe)(int);
        int endingSignal;  // else the exit code
        int exitCode;
    };
    for (const Case& c : {Case{"SIGPIPE", SIG_DFL, SIGPIPE, 0}, Case{"SIGPIPE ignored, so EPIPE", SIG_IGN, 0, 74}}) {
        SCOPED_TRACE(c.name);
        int keys[2], picture[2];
        ASSERT_EQ(pipe2(keys, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(picture, O_CLOEXEC), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(keys[0], STDIN_FILENO);
            dup2(picture[1], STDOUT_FILENO);
            signal(SIGPIPE, c.sigpipe);
            execl(ProgramPath().c_str(), ProgramPath().c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(keys[0]);
        close(picture[1]);
        // The title screen's picture arrives; then nobody reads any more.
        char buffer[4096];
        ASSERT_GT(read(picture[0], buffer, sizeof buffer), 0);
        close(picture[0]);
        const long before_ms = CpuTime_ms(pid);
        // Enter, as `yes` would send it: the record screen is painted.
        ASSERT_EQ(write(keys[1], "\n\n", 2), 2);
        const Ending ending = AwaitEnd(pid);
        close(keys[1]);
        ASSERT_TRUE(ending.ended) << "still running 10 s after its output was gone";
        if (c.endingSignal != 0) {
            EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == c.endingSignal) << ending.status;
        } else {
            EXPECT_TRUE(WIFEXITED(ending.status) && WEXITSTATUS(ending.status) == c.exitCode) << ending.status;
        }
        EXPECT_LT(ending.cpu_ms - before_ms, kCpuBudget_ms) << "CPU used after the output was gone";
    }
}

}  // namespace
}  // namespace duvo
