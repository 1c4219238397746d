// The door as a board's caller sees it: Debian's telnet client, in tmux,
// calls the test board (tests/e2e/door_board.py), which starts
// duvoread --door on the connection. What the client writes to its
// terminal is the CP437 stream that came over the line; turned into
// Unicode and read by a real terminal emulator (libvterm), each screen
// must show cell for cell what the terminal front end shows for the same
// keys in the same board, itself run in tmux with a CP437 terminal.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "tests/support/temp_board.h"
#include "tests/support/vterm_screen.h"

namespace duvo {
namespace {

namespace fs = std::filesystem;
using test::VtermScreen;

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ToolsThere() {
    return std::system("command -v tmux >/dev/null && command -v telnet >/dev/null && command -v python3 >/dev/null") ==
           0;
}

// A tmux server of the test's own, 80x25 panes, no status line, each pane's
// output copied to a file as it is written.
class Panes {
public:
    Panes() : socket_("duvo-door-" + std::to_string(::getpid())) {}
    ~Panes() { Tmux("kill-server 2>/dev/null"); }

    int Tmux(const std::string& arguments) const {
        return std::system(("tmux -L " + socket_ + " -f /dev/null " + arguments).c_str());
    }

    // Starts `command` in a new session named `name`, once its output is
    // copied to `capture`.
    void Start(const std::string& name, const std::string& command, const fs::path& capture) const {
        const std::string held = "sh -c " + Quoted("read go; exec " + command);
        Tmux("new-session -d -x 80 -y 25 -s " + name + " " + Quoted(held) + " \\; set -g status off");
        Tmux("pipe-pane -O -t " + name + " " + Quoted("cat > " + capture.string()));
        Keys(name, "Enter");
    }

    void Keys(const std::string& name, const std::string& keys) const { Tmux("send-keys -t " + name + " " + keys); }

private:
    std::string socket_;
};

// Waits until `capture` has grown past `from` and then stayed the same for
// a while (10 s at most); its size then.
std::size_t Settled(const fs::path& capture, std::size_t from) {
    using namespace std::chrono;
    const auto until = steady_clock::now() + seconds(10);
    std::size_t size = 0;
    auto changed = steady_clock::now();
    while (steady_clock::now() < until) {
        std::error_code ignored;
        const std::size_t now = fs::exists(capture) ? fs::file_size(capture, ignored) : 0;
        if (now != size) {
            size = now;
            changed = steady_clock::now();
        } else if (size > from && steady_clock::now() - changed > milliseconds(400)) {
            break;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    return size;
}

// The terminal after the first `length` bytes of a CP437 stream: the bytes
// from 0x80 up are the PC's characters, the rest ASCII and controls.
struct Shown {
    std::unique_ptr<VtermScreen> screen = std::make_unique<VtermScreen>(80, 25);
    // Characters written into the bottom-right cell, which would have
    // scrolled a terminal that wraps at once.
    int lastCellWrites = 0;
};

Shown Replay(const std::string& stream, std::size_t length) {
    Shown shown;
    shown.screen->BoldIsBright();
    std::string utf8;
    for (std::size_t i = 0; i < length && i < stream.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(stream[i]);
        if (byte < 0x80)
            utf8 += static_cast<char>(byte);
        else
            AppendCp437AsUtf8(utf8, byte);
    }
    shown.lastCellWrites = shown.screen->FeedCountingWritesAt(utf8, 79, 24);
    return shown;
}

// What a cell shows to the eye: a blank or a full block is one colour, a
// half block its two halves' colours (whichever half is drawn in the
// foreground), any other character itself in its two colours.
struct Seen {
    char32_t glyph;
    int first, second;
    friend bool operator==(const Seen&, const Seen&) = default;
};

Seen SeenAt(const VtermScreen& screen, int column, int row) {
    const char32_t glyph = screen.Character(column, row);
    int foreground = screen.Foreground(column, row), background = screen.Background(column, row);
    if (foreground == VtermScreen::kDefaultColour) foreground = 7;
    if (background == VtermScreen::kDefaultColour) background = 0;
    Seen seen{glyph, foreground, background};
    if (glyph == U'\u2584' || glyph == U'\u2590') seen = {glyph == U'\u2584' ? U'\u2580' : U'\u258C', background,
                                                          foreground};
    if (glyph == U'\u2588') seen = {U' ', foreground, foreground};
    if (glyph == U' ' || seen.first == seen.second) seen = {U' ', seen.second, seen.second};
    return seen;
}

// Every cell that differs, as "column,row: door ... terminal ...", the
// first few. ANSI-BBS has only the 8 dark backgrounds: behind a character
// (not a block, whose bright half the door draws in the foreground) the
// door shows a bright one dark.
std::string Differences(const VtermScreen& door, const VtermScreen& terminal) {
    std::string out;
    int count = 0;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            const Seen a = SeenAt(door, column, row);
            Seen b = SeenAt(terminal, column, row);
            if (b.glyph != U' ' && b.glyph != U'\u2580' && b.glyph != U'\u258C') b.second &= 7;
            if (a == b) continue;
            // The bottom-right cell is erased in one of its colours, never
            // written (see Shown::lastCellWrites).
            if (column == 79 && row == 24 && a.glyph == U' ' && (a.first == b.first || a.first == b.second)) continue;
            if (++count <= 8) {
                out += std::to_string(column) + "," + std::to_string(row) + ": door U+" +
                       std::to_string(static_cast<int>(a.glyph)) + " " + std::to_string(a.first) + "/" +
                       std::to_string(a.second) + ", terminal U+" + std::to_string(static_cast<int>(b.glyph)) + " " +
                       std::to_string(b.first) + "/" + std::to_string(b.second) + "\n";
            }
        }
    }
    if (count > 8) out += "... " + std::to_string(count) + " cells in all\n";
    return out;
}

TEST(DoorOverTelnet, EachScreenShowsAsInTheTerminal) {
    if (!ToolsThere()) GTEST_SKIP() << "tmux, telnet or python3 is not installed";
    // 0xFF (a visible character in CP437) in the board's name goes over the
    // line as IAC IAC, and the client shows it as one character.
    test::TempBoard board(test::ConfigText("Night\xFFOwl", "A. Sysop", "data", "5"));
    fs::create_directory(board.Folder() / "data");
    board.WriteDayTable("data/DUVO.DAT", test::NumberedDayTable());
    const fs::path work = board.Folder();
    const std::string program = std::string(DUVO_BUILD_DIR) + "/duvoread";
    const std::string boardScript = std::string(DUVO_SOURCE_DIR) + "/tests/e2e/door_board.py";
    const fs::path portFile = work / "port";

    const std::string listen = "python3 " + Quoted(boardScript) + " --listen " + Quoted(portFile.string()) + " " +
                               Quoted(program) + " " + Quoted(work.string()) + " " + Quoted((work / "node1").string());
    ASSERT_EQ(std::system((listen + " > " + Quoted((work / "board.log").string()) + " 2>&1 &").c_str()), 0);
    for (int i = 0; i < 500 && !fs::exists(portFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(portFile)) << Slurp(work / "board.log");
    const std::string port = Slurp(portFile);

    Panes panes;
    const fs::path doorCapture = work / "door.cap", terminalCapture = work / "terminal.cap";
    panes.Start("door", "env LC_ALL=C telnet -8 127.0.0.1 " + port, doorCapture);
    panes.Start("terminal", "env -u COLORTERM LC_ALL=C DUVOREAD_CHARSET=cp437 " + Quoted(program) + " " +
                                Quoted(work.string()),
                terminalCapture);

    // title, record, chart, back to the record, and the end
    const std::vector<std::pair<const char*, const char*>> steps = {
        {"title", "Enter"}, {"record", "g"}, {"chart", "Enter"}, {"back", "x"}, {"the end", ""}};
    std::size_t doorAt = 0, terminalAt = 0;
    for (const auto& [screen, key] : steps) {
        doorAt = Settled(doorCapture, doorAt);
        terminalAt = Settled(terminalCapture, terminalAt);
        const std::string door = Slurp(doorCapture), terminal = Slurp(terminalCapture);
        // The client's own lines ("Connected to ...") stand before the door's
        // first screen, which clears them; the one it writes once the board
        // has closed the line comes after the door's last byte.
        if (!*key) {
            const std::size_t closed = door.rfind("Connection closed");
            if (closed != std::string::npos) doorAt = door.find_last_not_of("\r\n", closed - 1) + 1;
        }
        const Shown doorShown = Replay(door, doorAt), terminalShown = Replay(terminal, terminalAt);
        EXPECT_EQ(Differences(*doorShown.screen, *terminalShown.screen), "") << "on the " << screen << " screen";
        EXPECT_EQ(doorShown.screen->ScrolledLines(), 0) << "the caller's screen scrolled on the " << screen;
        EXPECT_EQ(doorShown.lastCellWrites, 0) << "the bottom-right cell written by the " << screen << " screen";
        if (std::string_view(screen) == "record") {
            bool named = false;
            for (int row = 0; row < 25; ++row)
                named = named || doorShown.screen->RowText(row).find("Night\u00A0Owl") != std::string::npos;
            EXPECT_TRUE(named) << "the board's name with its 0xFF";
        }
        if (!*key) {
            // The caller's terminal as it was found: colours reset, the
            // cursor shown where the last screen had it.
            EXPECT_TRUE(doorShown.screen->CursorVisible());
            EXPECT_EQ(doorShown.screen->CursorColumn(), terminalShown.screen->CursorColumn());
            EXPECT_EQ(doorShown.screen->CursorRow(), terminalShown.screen->CursorRow());
        } else {
            panes.Keys("door", key);
            panes.Keys("terminal", key);
        }
    }
    for (int i = 0; i < 500 && !fs::exists(portFile.string() + ".rc"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Slurp(portFile.string() + ".rc"), "0") << Slurp(work / "board.log");
}

}  // namespace
}  // namespace duvo
