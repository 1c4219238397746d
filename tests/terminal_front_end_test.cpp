#include "platform/terminal/terminal_front_end.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/pty.h"
#include "tests/support/vterm_screen.h"

namespace duvo {
namespace {

using test::Pty;
using test::VtermScreen;

termios ModesOf(int fd) {
    termios modes{};
    tcgetattr(fd, &modes);
    return modes;
}

bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

PcDisplay RecordLikeDisplay() {
    PcDisplay display;
    const std::string_view title = "DUVO Reader!  Version 1.0";
    for (std::size_t i = 0; i < title.size(); ++i)
        display.Cell(static_cast<int>(i), 0) = TextCell{static_cast<std::uint8_t>(title[i]), MakeAttribute(14, 0)};
    display.Cell(5, 3) = TextCell{0x1B, MakeAttribute(4, 1)};  // Esc as a glyph, not a sequence
    display.cursorColumn = 0;
    display.cursorRow = 24;
    return display;
}

TEST(TerminalFrontEnd, RawModeWhileRunningAndTheTerminalGivenBackOnClose) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    const termios before = ModesOf(pty.Terminal());
    VtermScreen screen;
    {
        TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal());
        frontEnd.Present(RecordLikeDisplay());
        const termios raw = ModesOf(pty.Terminal());
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
        EXPECT_EQ(raw.c_cc[VMIN], 1);
        ASSERT_TRUE(before.c_oflag & OPOST) << "the pty starts cooked, as a login's terminal does";
        EXPECT_EQ(raw.c_oflag & OPOST, 0u) << "bytes go out as written, no CR added before LF";

        pty.Type("x\r\x1b[15;2~\x1a");
        EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character('x'));
        EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character(13));
        EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Extended(88));
        EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character(26));
        pty.Type("\x1b");
        EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character(27)) << "a lone Esc after the pause";
        pty.Type("\x03");
        EXPECT_EQ(frontEnd.NextKey(), KeyEvent::CtrlBreak());

        frontEnd.Close();
        EXPECT_TRUE(SameModes(ModesOf(pty.Terminal()), before));
    }
    const std::string output = pty.Output();
    screen.Feed(output);
    EXPECT_EQ(screen.RowText(0).substr(0, 25), "DUVO Reader!  Version 1.0");
    EXPECT_EQ(screen.Character(5, 3), U'\u2190');
    EXPECT_EQ(screen.CursorRow(), 24);
    EXPECT_EQ(screen.CursorColumn(), 0);
    EXPECT_TRUE(output.ends_with("\x1b[0m")) << "colours reset at the end";
    EXPECT_EQ(output.find("\r\r"), std::string::npos) << "no CR doubled on the way out";
    EXPECT_FALSE(screen.AlternateScreenUsed());
}

// Keys echoed on the screen as they are read, once typed one at a time and
// once pasted: the paste's keys are not painted one by one (the keys behind
// them overtake each frame), yet the screen ends the same.
TEST(TerminalFrontEnd, APasteIsPaintedWhenItsKeysAreUsedUpNotOnceAKey) {
    const std::string keys = "The quick brown fox jumps over the lazy dog, 0123456789 times";
    const auto echo = [&](bool pasted) {
        Pty pty;
        PcDisplay display = RecordLikeDisplay();
        TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal());
        frontEnd.Present(display);
        std::string output = pty.Output();
        if (pasted) pty.Type(keys);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (!pasted) pty.Type(keys.substr(i, 1));
            const KeyEvent key = frontEnd.NextKey();
            EXPECT_EQ(key, KeyEvent::Character(static_cast<std::uint8_t>(keys[i])));
            display.Cell(static_cast<int>(i), 10) = TextCell{key.code, MakeAttribute(15, 1)};
            display.cursorColumn = static_cast<int>(i) + 1;
            frontEnd.Present(display);
            output += pty.Output();
        }
        pty.Type("\r");
        EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character(13));
        output += pty.Output();
        frontEnd.Close();
        output += pty.Output();
        VtermScreen screen;
        screen.Feed(output);
        EXPECT_EQ(screen.RowText(10).substr(0, keys.size()), keys) << (pasted ? "pasted" : "typed");
        EXPECT_EQ(screen.CursorColumn(), static_cast<int>(keys.size()));
        return output.size();
    };
    const std::size_t typed = echo(false);
    const std::size_t pasted = echo(true);
    EXPECT_LT(pasted * 2, typed) << "typed " << typed << " B, pasted " << pasted << " B";
}

TEST(TerminalFrontEnd, UntouchedTerminalWhenNothingWasShown) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    const termios before = ModesOf(pty.Terminal());
    {
        TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal());
        frontEnd.Close();
    }
    EXPECT_TRUE(SameModes(ModesOf(pty.Terminal()), before));
    EXPECT_EQ(pty.Output(), "");
}

TEST(TerminalFrontEnd, VanishedTerminalEndsInput) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal());
    frontEnd.Present(RecordLikeDisplay());
    pty.Type("a");
    EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character('a'));
    pty.CloseMaster();
    EXPECT_EQ(frontEnd.NextKey(), KeyEvent::EndOfInput());
    EXPECT_EQ(frontEnd.NextKey(), KeyEvent::EndOfInput());
}

TEST(TerminalFrontEnd, SmallTerminalShowsANoticeUntilItGrows) {
    Pty pty(40, 10);
    ASSERT_TRUE(pty.Ok());
    TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal());
    const PcDisplay display = RecordLikeDisplay();
    frontEnd.Present(display);
    const std::string notice = pty.Output();
    VtermScreen small(40, 10);
    small.Feed(notice);
    // Wrapped at spaces: read back line by line, the words are whole.
    EXPECT_EQ(small.WrappedText(0, 10),
              "DuvoRead needs an 80x20 terminal; this one is 40x10: press Ctrl-C to leave, or enlarge the window.");
    EXPECT_EQ(small.RowText(0).substr(0, 34), "DuvoRead needs an 80x20 terminal; ");
    frontEnd.Present(display);
    EXPECT_EQ(pty.Output(), "") << "the notice is not written again for the same size";

    // The terminal grows; its SIGWINCH wakes the key wait, which paints the
    // picture again before the key is delivered.
    pty.Resize(80, 25);
    kill(getpid(), SIGWINCH);
    pty.Type("k");
    EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character('k'));
    VtermScreen screen;
    screen.Feed(notice + pty.Output());
    EXPECT_EQ(screen.RowText(0).substr(0, 30), "DUVO Reader!  Version 1.0     ");
    EXPECT_EQ(screen.CursorRow(), 24);
    frontEnd.Close();
}

TEST(TerminalFrontEnd, ATerminalBiggerThanThePictureKeepsItsMarginOutOfThePicturesColours) {
    // Mostly blue, as the title, then mostly cyan: a clear in the picture's
    // colour would be cheapest, but on a bigger terminal it fills the margin
    // too.
    const auto filled = [](int background) {
        PcDisplay display = RecordLikeDisplay();
        for (int row = 1; row < kTextRows; ++row)
            for (int column = 0; column < kTextColumns; ++column)
                display.Cell(column, row) = TextCell{' ', MakeAttribute(7, background)};
        return display;
    };
    for (const auto& [columns, rows] : {std::pair{100, 30}, {80, 30}, {100, 25}, {80, 25}}) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        Pty pty(columns, rows);
        ASSERT_TRUE(pty.Ok());
        TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal());
        VtermScreen screen(columns, rows);
        for (const int background : {1, 3}) {
            frontEnd.Present(filled(background));
            screen.Feed(pty.Output());
            EXPECT_EQ(screen.RowText(0).substr(0, 25), "DUVO Reader!  Version 1.0");
            EXPECT_EQ(screen.Background(40, 10), background) << "the picture";
            EXPECT_EQ(screen.Background(79, 24), background) << "the picture";
            int coloured = 0;
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < columns; ++column)
                    coloured += (column >= kTextColumns || row >= kTextRows) && screen.Background(column, row) > 0;
            EXPECT_EQ(coloured, 0) << "margin cells in a colour of the picture's, after background " << background;
        }
        frontEnd.Close();
    }
}

TEST(TerminalFrontEnd, PipedInputIsReadAsKeysAndOutputStillPainted) {
    int input[2], output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    const std::string_view keys = "ab\r\n\nq\x1b";
    ASSERT_EQ(write(input[1], keys.data(), keys.size()), ssize_t(keys.size()));
    close(input[1]);
    {
        TerminalFrontEnd frontEnd(input[0], output[1]);
        frontEnd.Present(RecordLikeDisplay());
        const std::vector<KeyEvent> expected = {
            KeyEvent::Character('a'), KeyEvent::Character('b'), KeyEvent::Character(13), KeyEvent::Character(13),
            KeyEvent::Character('q'), KeyEvent::Character(27),  KeyEvent::EndOfInput(),
        };
        for (const KeyEvent& key : expected) EXPECT_EQ(frontEnd.NextKey(), key);
        frontEnd.Close();
    }
    close(output[1]);
    const std::string painted = test::ReadToEnd(output[0]);
    close(input[0]);
    close(output[0]);
    VtermScreen screen;
    screen.Feed(painted);
    EXPECT_EQ(screen.RowText(0).substr(0, 25), "DUVO Reader!  Version 1.0");
}

// Forks a child that shows `display` through a front end on `pty` and then
// runs `then` on it; returns the child once it has shown the display (or -1),
// with what the pty showed so far in `output`. The child is in a process group
// of its own whose parent is in the same session, so a stop sent to it is
// not discarded as in an orphaned group, and it leaves no core file.
pid_t ShowInChild(Pty& pty, const PcDisplay& display, std::string& output,
                  const std::function<void(TerminalFrontEnd&)>& then) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal());
        frontEnd.Present(display);
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(1);
        then(frontEnd);
        _exit(0);
    }
    close(ready[1]);
    // Keep the pty drained while waiting, so the child's painting never
    // blocks on a full buffer.
    pollfd fd{ready[0], POLLIN, 0};
    while (child > 0 && poll(&fd, 1, 10) == 0) output += pty.Output();
    char byte = 0;
    const bool shown = child > 0 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    output += pty.Output();
    return shown ? child : -1;
}

// A child process shows a picture on the pty and is then ended by a signal:
// the terminal must be back in its old modes and the child must have died of
// that very signal.
TEST(TerminalFrontEnd, EndingSignalsGiveTheTerminalBackAndStillEndTheProgram) {
    for (int signalNumber : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
        SCOPED_TRACE(strsignal(signalNumber));
        Pty pty;
        ASSERT_TRUE(pty.Ok());
        const termios before = ModesOf(pty.Terminal());
        std::string output;
        const pid_t child = ShowInChild(pty, PcDisplay{}, output, [](TerminalFrontEnd&) {
            for (;;) pause();
        });
        ASSERT_GT(child, 0);
        EXPECT_FALSE(SameModes(ModesOf(pty.Terminal()), before)) << "raw mode was on";

        kill(child, signalNumber);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), signalNumber);
        }
        EXPECT_TRUE(SameModes(ModesOf(pty.Terminal()), before));
        output += pty.Output();
        EXPECT_TRUE(output.ends_with("\x1b[0m"));
    }
}

// Stopped from outside (kill -TSTP: the keyboard's Ctrl-Z is a key in raw
// mode), the program gives the terminal back before it stops; continued, it
// takes its modes again, paints the whole screen anew and goes on reading
// keys.
TEST(TerminalFrontEnd, AStopGivesTheTerminalBackAndAContinueTakesItAgainAndRepaints) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    const termios before = ModesOf(pty.Terminal());
    std::string output;
    const pid_t child = ShowInChild(pty, RecordLikeDisplay(), output, [](TerminalFrontEnd& frontEnd) {
        for (KeyEvent key = frontEnd.NextKey(); !(key == KeyEvent::Character('q')); key = frontEnd.NextKey())
            if (key == KeyEvent::EndOfInput()) _exit(2);
        frontEnd.Close();
    });
    ASSERT_GT(child, 0);
    ASSERT_FALSE(SameModes(ModesOf(pty.Terminal()), before)) << "raw mode was on";

    kill(child, SIGTSTP);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
    EXPECT_TRUE(SameModes(ModesOf(pty.Terminal()), before));
    output += pty.Output();
    EXPECT_TRUE(output.ends_with("\x1b[0m"));

    kill(child, SIGCONT);
    std::string repaint;
    for (int waited_ms = 0; waited_ms < 5000 && repaint.find("Version 1.0") == std::string::npos; waited_ms += 10) {
        usleep(10000);
        repaint += pty.Output();
    }
    EXPECT_FALSE(SameModes(ModesOf(pty.Terminal()), before)) << "raw mode again";
    // The repaint alone shows the whole screen.
    VtermScreen screen;
    screen.Feed(repaint);
    EXPECT_EQ(screen.RowText(0).substr(0, 25), "DUVO Reader!  Version 1.0");

    pty.Type("q");
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(SameModes(ModesOf(pty.Terminal()), before));
}

}  // namespace
}  // namespace duvo
