// Raw mode against a terminal driver whose calls fail: a call cut short by a
// signal is made again, any other failure is given up at once, and a
// terminal whose modes cannot be read is never switched nor "restored",
// neither by raw mode nor by the signal handlers.

#include "platform/terminal/session/terminal_modes.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <vector>

#include "platform/terminal/session/terminal_signals.h"
#include "tests/support/pty.h"

namespace duvo {
namespace {

// The scripted driver: each call takes the next result (0, or an errno to
// fail with); past the script every call succeeds.
struct FakeDriver {
    std::vector<int> getResults;
    std::vector<int> setResults;
    std::vector<int> setWhens;  // the `when` of every set call
    int getCalls = 0;
    termios modes{};
};
FakeDriver gDriver;

int Next(std::vector<int>& results, int call) {
    const int result = call < static_cast<int>(results.size()) ? results[static_cast<std::size_t>(call)] : 0;
    if (result == 0) return 0;
    errno = result;
    return -1;
}

int FakeGet(int, termios* modes) {
    *modes = gDriver.modes;
    return Next(gDriver.getResults, gDriver.getCalls++);
}

int FakeSet(int, int when, const termios* modes) {
    const int call = static_cast<int>(gDriver.setWhens.size());
    gDriver.setWhens.push_back(when);
    const int result = Next(gDriver.setResults, call);
    if (result == 0) gDriver.modes = *modes;
    return result;
}

RawMode FakeRawMode(std::vector<int> getResults, std::vector<int> setResults) {
    gDriver = FakeDriver{std::move(getResults), std::move(setResults), {}, 0, {}};
    gDriver.modes.c_lflag = ICANON | ECHO | ISIG;
    return RawMode(TerminalModeCalls{FakeGet, FakeSet});
}

TEST(RawMode, EnterRetriesASwitchCutShortBySignals) {
    RawMode raw = FakeRawMode({}, {EINTR, EINTR, 0});
    EXPECT_TRUE(raw.Enter(0));
    EXPECT_TRUE(raw.Active());
    EXPECT_EQ(gDriver.setWhens.size(), 3u);
    EXPECT_EQ(gDriver.modes.c_lflag & (ICANON | ECHO), 0u);
}

TEST(RawMode, FailuresLeaveTheTerminalUntouchedAndNothingToRestore) {
    struct Case {
        const char* name;
        std::vector<int> getResults;
        std::vector<int> setResults;
        std::size_t setCallsInEnter;
    };
    for (const Case& c : {Case{"modes cannot be read", {ENOTTY}, {}, 0},
                          Case{"modes cannot be set", {}, {EIO}, 1},
                          Case{"set fails after a signal", {}, {EINTR, EINVAL}, 2}}) {
        SCOPED_TRACE(c.name);
        RawMode raw = FakeRawMode(c.getResults, c.setResults);
        EXPECT_FALSE(raw.Enter(0));
        EXPECT_FALSE(raw.Active());
        EXPECT_EQ(gDriver.setWhens.size(), c.setCallsInEnter);
        raw.Restore();  // gives nothing back: there is nothing saved
        EXPECT_EQ(gDriver.setWhens.size(), c.setCallsInEnter);
        EXPECT_EQ(gDriver.modes.c_lflag, static_cast<tcflag_t>(ICANON | ECHO | ISIG));
    }
}

TEST(RawMode, RestoreRetriesAfterSignalsAndGivesUpOnOtherFailures) {
    struct Case {
        const char* name;
        std::vector<int> setResults;  // the first is Enter's
        std::size_t setCalls;
        bool restored;
    };
    for (const Case& c : {Case{"at once", {0, 0}, 2, true},
                          Case{"after two signals", {0, EINTR, EINTR, 0}, 4, true},
                          Case{"terminal gone", {0, EIO}, 2, false}}) {
        SCOPED_TRACE(c.name);
        RawMode raw = FakeRawMode({}, c.setResults);
        ASSERT_TRUE(raw.Enter(0));
        raw.Restore();
        EXPECT_FALSE(raw.Active());
        ASSERT_EQ(gDriver.setWhens.size(), c.setCalls);
        // The output drains before the modes change back.
        EXPECT_EQ(gDriver.setWhens.back(), TCSADRAIN);
        EXPECT_EQ((gDriver.modes.c_lflag & ICANON) != 0, c.restored);
        raw.Restore();  // once only
        EXPECT_EQ(gDriver.setWhens.size(), c.setCalls);
    }
}

}  // namespace
}  // namespace duvo

namespace duvo {
namespace {

// A terminal whose modes could not be saved is not "given back" at a
// signal: the handler has nothing to restore and must not write modes of
// its own (zeros, or stale ones) onto it.
TEST(SignalGuard, WithoutSavedModesASignalLeavesTheModesAlone) {
    test::Pty pty;
    ASSERT_TRUE(pty.Ok());
    termios original{};
    ASSERT_EQ(tcgetattr(pty.Terminal(), &original), 0);
    const termios raw = RawModeOf(original);
    ASSERT_EQ(tcsetattr(pty.Terminal(), TCSANOW, &raw), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGTERM, SIG_DFL);
        SignalGuard guard(pty.Terminal(), nullptr, pty.Terminal());
        raise(SIGTERM);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    termios after{};
    ASSERT_EQ(tcgetattr(pty.Terminal(), &after), 0);
    EXPECT_EQ(after.c_lflag, raw.c_lflag);
    EXPECT_EQ(after.c_iflag, raw.c_iflag);
}

}  // namespace
}  // namespace duvo
