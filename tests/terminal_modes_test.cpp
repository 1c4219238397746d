// Raw mode against a terminal driver whose calls fail: a call cut short by a
// signal is made again, any other failure is given up at once, and a
// terminal whose modes cannot be read is never switched nor "restored".

#include "platform/terminal/terminal_modes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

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
