// The terminal front end at the sizes terminals open at: 80x24 shows every
// screen, a smaller one the notice (keys under it never act), a resize to the
// same size sends nothing, and an Enter typed before the start still counts.
// Also the terminals that cannot show the screens at all.

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/session/terminal_capabilities.h"
#include "platform/terminal/terminal_front_end.h"
#include "tests/support/pty.h"
#include "tests/support/vterm_screen.h"

namespace duvo {
namespace {

using test::Pty;
using test::VtermScreen;

const TerminalEnvironment kXterm{false, false, "xterm-256color", ""};

void WriteText(PcDisplay& display, int column, int row, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        display.Cell(column + static_cast<int>(i), row) =
            TextCell{static_cast<std::uint8_t>(text[i]), MakeAttribute(7, 0)};
}

// Like the record screen: a first and a last text row, the cursor on row 25.
PcDisplay RecordLike(int cursorColumn = 0) {
    PcDisplay display;
    WriteText(display, 0, 0, "first row");
    WriteText(display, 0, 23, "row 24");
    display.cursorColumn = cursorColumn;
    display.cursorRow = 24;
    return display;
}

void Resized(Pty& pty, int columns, int rows) {
    pty.Resize(columns, rows);
    kill(getpid(), SIGWINCH);
}

// Waits until what was typed can be read, so the front end finds it.
void Typed(Pty& pty, std::string_view keys) {
    pty.Type(keys);
    pollfd fd = {pty.Terminal(), POLLIN, 0};
    poll(&fd, 1, 1000);
}

// Text on the rows the record screen writes, 20 of them; the cursor waits
// below them, on row 25.
constexpr std::array<int, 20> kRecordTextRows = {0, 1, 2, 3, 5, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 21, 22, 23};

PcDisplay RecordRows() {
    PcDisplay display;
    for (int row : kRecordTextRows) WriteText(display, 0, row, "row " + std::to_string(row + 1));
    display.cursorColumn = 7;
    display.cursorRow = 24;
    return display;
}

TEST(TerminalSizes, BelowTwentyFiveRowsTheBlankRowsGoLowestFirstAndTheCursorOnlyWhereItsRowShows) {
    // Rows 25, 21, 14, 7 and 5 are blank, and go in that order.
    const std::array<int, 5> blankRowsLowestFirst = {24, 20, 13, 6, 4};
    for (int rows = 25; rows >= 20; --rows) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        Pty pty(80, rows);
        ASSERT_TRUE(pty.Ok());
        TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal(), kXterm);
        frontEnd.Present(RecordRows());
        VtermScreen screen(80, rows);
        screen.Feed(pty.Output());
        std::vector<int> shown;
        for (int row = 0; row < kTextRows; ++row)
            if (std::find(blankRowsLowestFirst.begin(), blankRowsLowestFirst.end() - (rows - 20), row) ==
                blankRowsLowestFirst.end() - (rows - 20))
                shown.push_back(row);
        ASSERT_EQ(static_cast<int>(shown.size()), rows);
        for (int at = 0; at < rows; ++at) {
            const bool written = std::find(kRecordTextRows.begin(), kRecordTextRows.end(), shown[static_cast<std::size_t>(at)]) !=
                                 kRecordTextRows.end();
            EXPECT_EQ(screen.RowText(at).substr(0, 6),
                      written ? ("row " + std::to_string(shown[static_cast<std::size_t>(at)] + 1) + "  ").substr(0, 6)
                              : std::string(6, ' '))
                << "terminal row " << at + 1;
        }
        EXPECT_EQ(screen.ScrolledLines(), 0);
        // Only 25 rows show row 25, where the cursor waits.
        EXPECT_EQ(screen.CursorVisible(), rows == 25);
        if (rows == 25) {
            EXPECT_EQ(std::pair(screen.CursorColumn(), screen.CursorRow()), std::pair(7, 24));
        }
        frontEnd.Close();
        if (rows < 25) {
            EXPECT_NE(pty.Output().find("\x1b[?25h"), std::string::npos) << "the cursor given back";
        }
    }
}

TEST(TerminalSizes, ARowTwentyFiveThatHoldsSomethingStaysAndTooFewBlankRowsScrollOffTheTop) {
    Pty pty(80, 24);
    ASSERT_TRUE(pty.Ok());
    TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal(), kXterm);
    // Ctrl-Break's ^C on row 25: it shows, and the lowest blank row above
    // goes instead, with the cursor after the ^C.
    PcDisplay broken = RecordRows();
    WriteText(broken, 0, 24, "^C");
    broken.cursorColumn = 2;
    frontEnd.Present(broken);
    VtermScreen screen(80, 24);
    screen.Feed(pty.Output());
    EXPECT_EQ(screen.RowText(0).substr(0, 5), "row 1");
    EXPECT_EQ(screen.RowText(20).substr(0, 6), "row 22");
    EXPECT_EQ(screen.RowText(23).substr(0, 2), "^C");
    EXPECT_TRUE(screen.CursorVisible());
    EXPECT_EQ(std::pair(screen.CursorColumn(), screen.CursorRow()), std::pair(2, 23));

    // Every row written (a screen scrolled full): on 24 rows the first goes,
    // as in a scroll; on 23 the notice says how to leave.
    PcDisplay full;
    for (int row = 0; row < kTextRows; ++row) WriteText(full, 0, row, "row " + std::to_string(row + 1));
    full.cursorRow = 24;
    frontEnd.Present(full);
    screen.Feed(pty.Output());
    EXPECT_EQ(screen.RowText(0).substr(0, 6), "row 2 ");
    EXPECT_EQ(screen.RowText(23).substr(0, 6), "row 25");
    EXPECT_EQ(screen.ScrolledLines(), 0);
    Resized(pty, 80, 23);
    Typed(pty, "k\x03");
    EXPECT_EQ(frontEnd.NextKey(), KeyEvent::CtrlBreak()) << "keys under the notice are dropped";
    VtermScreen small(80, 23);
    small.Feed(pty.Output());
    EXPECT_EQ(small.WrappedText(0, 23),
              "DuvoRead needs an 80x24 terminal; this one is 80x23: press Ctrl-C to leave, or enlarge the window.");
    frontEnd.Close();
}

TEST(TerminalSizes, GraphicsScreensFitIntoTwentyFourRows) {
    Pty pty(80, 24);
    ASSERT_TRUE(pty.Ok());
    TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal(), kXterm);
    PcDisplay display;
    display.mode = DisplayMode::Graphics;
    for (int x = 0; x < kFrameWidth_px; ++x) {
        display.Pixel(x, 0) = 4;
        display.Pixel(x, kFrameHeight_px - 1) = 1;
    }
    display.cursorRow = 24;
    frontEnd.Present(display);
    VtermScreen screen(80, 24);
    screen.Feed(pty.Output());
    EXPECT_EQ(screen.ScrolledLines(), 0);
    // The frame's top and bottom lines are both on the screen.
    EXPECT_EQ(screen.Foreground(0, 0) == 4 || screen.Background(0, 0) == 4, true);
    EXPECT_EQ(screen.Foreground(0, 23) == 1 || screen.Background(0, 23) == 1, true);
    frontEnd.Close();
}

TEST(TerminalSizes, KeysUnderTheNoticeAreDroppedExceptCtrlCAndTheScreenComesBackAsItWas) {
    Pty pty(60, 20);
    ASSERT_TRUE(pty.Ok());
    TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal(), kXterm);
    frontEnd.Present(RecordLike());
    VtermScreen small(60, 20);
    small.Feed(pty.Output());
    EXPECT_EQ(small.WrappedText(0, 20),
              "DuvoRead needs an 80x20 terminal; this one is 60x20: press Ctrl-C to leave, or enlarge the window.");

    // Typed under the notice: dropped, with a bell; Ctrl-C still leaves.
    Typed(pty, "xg\r\x03");
    EXPECT_EQ(frontEnd.NextKey(), KeyEvent::CtrlBreak());
    EXPECT_NE(pty.Output().find('\a'), std::string::npos);

    // Grown: the screen as it was, and only keys typed since act.
    Resized(pty, 80, 24);
    Typed(pty, "k");
    EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character('k'));
    VtermScreen grown(80, 24);
    grown.Feed(pty.Output());
    EXPECT_EQ(grown.RowText(0).substr(0, 9), "first row");

    // Left from the notice: the shell's prompt gets a line of its own.
    Resized(pty, 40, 10);
    Typed(pty, "z");
    Typed(pty, "\x03");
    EXPECT_EQ(frontEnd.NextKey(), KeyEvent::CtrlBreak());
    frontEnd.Close();
    EXPECT_TRUE(pty.Output().ends_with("\r\n"));
}

TEST(TerminalSizes, AResizeToTheSameSizeSendsNothing) {
    Pty pty(80, 25);
    ASSERT_TRUE(pty.Ok());
    TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal(), kXterm);
    frontEnd.Present(RecordLike());
    pty.Output();
    Resized(pty, 80, 25);
    Typed(pty, "k");
    EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character('k'));
    EXPECT_EQ(pty.Output(), "");
    frontEnd.Close();
}

TEST(TerminalSizes, AnEnterTypedBeforeTheStartIsStillEnter) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    // Typed while the terminal is still in the shell's modes: the line
    // discipline makes the CR a LF.
    Typed(pty, "\r");
    TerminalFrontEnd frontEnd(pty.Terminal(), pty.Terminal(), kXterm);
    frontEnd.Present(RecordLike());
    EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character(13));
    // Once in raw mode a LF is Ctrl-J, not Enter.
    Typed(pty, "\n");
    EXPECT_EQ(frontEnd.NextKey(), KeyEvent::Character(10));
    frontEnd.Close();
}

// Hardcopy entries as the terminfo database has them, compiled for the test
// so that it needs no package beyond ncurses-base; the system's own entries
// come after them.
class HardcopyEntries {
public:
    HardcopyEntries() {
        const std::filesystem::path source = folder_ / "hardcopy.src";
        std::ofstream(source) << "lpr|printer|line printer,\n\thc, os, cols#132, lines#66,\n"
                                 "\tbel=^G, cr=\\r, cub1=^H, cud1=\\n, ff=^L, ind=\\n,\n"
                                 "tty33|tty35|model 33 or 35 teletype,\n\thc, os, xon, cols#72,\n"
                                 "\tbel=^G, cr=\\r, cud1=\\n, ind=\\n,\n";
        const std::string command = "tic -o '" + folder_.string() + "' '" + source.string() + "' 2>/dev/null";
        compiled_ = std::system(command.c_str()) == 0;
        if (const char* dirs = std::getenv("TERMINFO_DIRS")) saved_ = dirs;
        // An empty entry is the system's own place.
        setenv("TERMINFO_DIRS", (folder_.string() + ":" + saved_.value_or("")).c_str(), 1);
    }
    ~HardcopyEntries() {
        if (saved_) setenv("TERMINFO_DIRS", saved_->c_str(), 1);
        else unsetenv("TERMINFO_DIRS");
        std::filesystem::remove_all(folder_);
    }
    bool Compiled() const { return compiled_; }

private:
    std::filesystem::path folder_ = [] {
        std::string name = (std::filesystem::temp_directory_path() / "duvo-terminfo-XXXXXX").string();
        return std::filesystem::path(mkdtemp(name.data()));
    }();
    bool compiled_ = false;
    std::optional<std::string> saved_;
};

TEST(TerminalCapabilities, TerminfoSaysWhetherTheCursorCanBePlaced) {
    const HardcopyEntries hardcopy;
    ASSERT_TRUE(hardcopy.Compiled());
    struct Case {
        const char* term;
        bool addresses;
    };
    const Case cases[] = {
        {"xterm-256color", true}, {"linux", true}, {"vt100", true},
        {"dumb", false},          {"", false},     {"no-such-terminal-here", true},  // unknown: believed
        {"lpr", false},           {"tty33", false},  // hardcopy: nothing to place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        EXPECT_EQ(AddressesCursor(c.term), c.addresses);
    }
    const std::string message = UnfitTerminalMessage("du\x1b[2Jmb");
    EXPECT_EQ(message.find('\x1b'), std::string::npos) << "TERM is shown without controls";
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line";
    EXPECT_NE(message.find("TERM=du?[2Jmb"), std::string::npos);
}

}  // namespace
}  // namespace duvo
