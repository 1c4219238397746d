// The viewer when its link goes away, and while it waits: build/duvoread on a
// pseudo-terminal of its own, as over SSH. Once the terminal hangs up, or the
// output's reader is gone, the program must end instead of looping on the
// errors; while it waits for a key it must sleep. Both are measured as the
// CPU time the process uses, not by the clock, so a slow machine cannot
// make the tests fail and a busy loop cannot pass them.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_board.h"
#include "tests/support/vterm_screen.h"

namespace duvo {
namespace {

using testing::ConfigText;
using testing::NumberedDayTable;
using testing::TempBoard;

constexpr long kCpuBudget_ms = 50;

const std::string& ProgramPath() {
    static const std::string path = std::string(DUVO_BUILD_DIR) + "/duvoread";
    return path;
}

// User plus system CPU time of a running process, from /proc.
long CpuTime_ms(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command name (which may hold blanks) start with
    // the state, field 3; utime and stime are fields 14 and 15.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number)
        if (number >= 14) ticks += std::stol(field);
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

long CpuTime_ms(const rusage& usage) {
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

struct Ending {
    bool ended = false;
    int status = 0;
    long cpu_ms = 0;  // the whole run's
};

// Waits for the child to end, for at most 10 s (a guard against hanging the
// suite, not a measure: the checks are on the CPU time). A child still there
// is killed.
Ending AwaitEnd(pid_t pid) {
    Ending ending;
    rusage usage{};
    for (int i = 0; i < 1000; ++i) {
        if (wait4(pid, &ending.status, WNOHANG, &usage) == pid) {
            ending.ended = true;
            ending.cpu_ms = CpuTime_ms(usage);
            return ending;
        }
        usleep(10'000);
    }
    kill(pid, SIGKILL);
    wait4(pid, &ending.status, 0, &usage);
    ending.cpu_ms = CpuTime_ms(usage);
    return ending;
}

enum class HangUpSignal { Default, Ignored };

// The viewer in a fresh session whose controlling terminal is a new pty, in
// the current folder. The test holds the master side: it is the user's
// terminal, and closing it is the hang-up.
class ViewerOnPty {
public:
    explicit ViewerOnPty(HangUpSignal hangUp) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        ioctl(master_, TIOCSWINSZ, &size);
        const std::string terminal = ptsname(master_);
        pid_ = fork();
        if (pid_ != 0) return;
        setsid();
        const int fd = open(terminal.c_str(), O_RDWR);  // becomes the controlling terminal
        if (fd < 0) _exit(126);
        for (int standard = 0; standard <= 2; ++standard) dup2(fd, standard);
        if (fd > 2) close(fd);
        signal(SIGHUP, hangUp == HangUpSignal::Ignored ? SIG_IGN : SIG_DFL);
        execl(ProgramPath().c_str(), ProgramPath().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ~ViewerOnPty() {
        HangUp();
        if (pid_ > 0 && !ended_) AwaitEnd(pid_);
    }
    ViewerOnPty(const ViewerOnPty&) = delete;
    ViewerOnPty& operator=(const ViewerOnPty&) = delete;

    bool Started() const { return master_ >= 0 && pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // Reads the program's output until row `row` shows `text` (10 s at most).
    bool WaitForRow(int row, const std::string& text) {
        for (int i = 0; i < 1000; ++i) {
            if (screen_.RowText(row).starts_with(text)) return true;
            pollfd fd{master_, POLLIN, 0};
            if (poll(&fd, 1, 10) > 0) {
                char buffer[4096];
                const ssize_t count = read(master_, buffer, sizeof buffer);
                if (count <= 0) return false;
                screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(count)));
            }
        }
        return false;
    }

    // Past the title screen to the record screen of day 1.
    bool ReachRecordScreen() {
        if (!WaitForRow(23, "Hit [Enter]")) return false;
        const char enter = '\r';
        if (write(master_, &enter, 1) != 1) return false;
        return WaitForRow(0, "DUVO Reader!  Version 1.0");
    }

    void HangUp() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }

    Ending End() {
        ended_ = true;
        return AwaitEnd(pid_);
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    test::VtermScreen screen_;
};

class Hangup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(ProgramPath())) << ProgramPath() << " not built";
        board_.WriteDayTable("board/DUVO.DAT", NumberedDayTable());
    }

    TempBoard board_{ConfigText("Hangup Board", "A. Sysop", "board", "5")};
};

TEST_F(Hangup, WaitingForAKeyTakesNoCpu) {
    ViewerOnPty viewer(HangUpSignal::Default);
    ASSERT_TRUE(viewer.Started());
    ASSERT_TRUE(viewer.ReachRecordScreen());
    const long before_ms = CpuTime_ms(viewer.Pid());
    sleep(1);
    EXPECT_LT(CpuTime_ms(viewer.Pid()) - before_ms, kCpuBudget_ms) << "CPU used in 1 s of waiting";
}

TEST_F(Hangup, HangUpEndsTheProgramWithoutSpinning) {
    struct Case {
        const char* name;
        HangUpSignal hangUp;
        // How the program must end: by SIGHUP, or (SIGHUP ignored, as under
        // nohup) by the end of its input, which stops it like Ctrl-Break.
        int endingSignal;
        int exitCode;
    };
    for (const Case& c : {Case{"SIGHUP", HangUpSignal::Default, SIGHUP, 0},
                          Case{"SIGHUP ignored, so EIO", HangUpSignal::Ignored, 0, 255}}) {
        SCOPED_TRACE(c.name);
        ViewerOnPty viewer(c.hangUp);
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

// SSH without a terminal: keys and picture through pipes. When the reader
// of the picture is gone, the next picture ends the program by SIGPIPE.
TEST_F(Hangup, OutputReaderGoneEndsTheProgramBySigpipe) {
    int keys[2], picture[2];
    ASSERT_EQ(pipe2(keys, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(picture, O_CLOEXEC), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(keys[0], STDIN_FILENO);
        dup2(picture[1], STDOUT_FILENO);
        signal(SIGPIPE, SIG_DFL);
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
    ASSERT_EQ(write(keys[1], "\n", 1), 1);  // Enter: the record screen is painted
    const Ending ending = AwaitEnd(pid);
    close(keys[1]);
    ASSERT_TRUE(ending.ended) << "still running 10 s after its output was gone";
    EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == SIGPIPE) << "status " << ending.status;
    EXPECT_LT(ending.cpu_ms - before_ms, kCpuBudget_ms) << "CPU used after the output was gone";
}

}  // namespace
}  // namespace duvo
