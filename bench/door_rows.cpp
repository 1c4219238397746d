/*
 * Measures the door's output in two ways. For bytes, the door and a `FloorPainter` paint the same
 * three screens in turn; each one's bytes feed its own `BbsScreen`, and a difference from the
 * wanted cells fails the row however few bytes it took. For time, the door runs on a
 * pseudo-terminal against a model of a 240 B/s line, from the typed Enter to the last byte
 * received. In the bytes rows both painters and both screens live through all the steps, so the
 * order of the steps matters.
 */
#include "bench/door_rows.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "bench/screen_check.h"
#include "bench/wire_floor.h"
#include "platform/cp437.h"
#include "platform/terminal/door/door_front_end.h"
#include "tests/support/terminal_model.h"

namespace duvo::bench {
namespace {

// Against a floor of 1000 bytes, 1040 pass (1.04) and 1060 do not (1.06).
constexpr double kAllowance = 1.05;
constexpr double kBytesPerSecond = 240;  // 2400 baud, 10 bits a byte
constexpr double kFrame_ms = 1000.0 / 60;

// The door on one end of a socket pair; what it wrote since the last look.
class DoorLine {
public:
    DoorLine() {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) throw std::runtime_error("socketpair failed");
        door_ = pair[0];
        caller_ = pair[1];
        frontEnd_.emplace(DoorConnection{.inputFd = door_, .outputFd = door_});
    }
    ~DoorLine() {
        // Destroyed by hand before the closes: left to the member's own destruction, the front end
        // would outlive its descriptor.
        frontEnd_.reset();
        ::close(door_);
        ::close(caller_);
    }
    std::string Present(const PcDisplay& display) {
        frontEnd_->Present(display);
        std::string bytes;
        char buffer[65536];
        // Takes what is waiting and stops as soon as there is nothing, without blocking. The
        // caller's end is not read while `Present` runs, so the socket's buffer has to hold one
        // screen's bytes.
        for (ssize_t got; (got = ::recv(caller_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(got));
        return bytes;
    }

private:
    int door_ = -1, caller_ = -1;
    std::optional<DoorFrontEnd> frontEnd_;
};

// A BBS terminal's screen after a painter's CP437 bytes: the bytes from 0x80
// up are the PC's characters, bold the bright colours.
class BbsScreen {
public:
    BbsScreen() { screen_.BoldIsBright(); }
    void Feed(std::string_view cp437) {
        std::string utf8;
        for (const char byte : cp437) {
            // Escape sequences lie below 0x80 and pass unchanged. A byte such as 0xDB becomes the
            // full block's three UTF-8 bytes.
            if (static_cast<unsigned char>(byte) < 0x80)
                utf8 += byte;
            else
                AppendCp437AsUtf8(utf8, static_cast<std::uint8_t>(byte));
        }
        screen_.Feed(utf8);
    }
    const test::VtermScreen& Screen() const { return screen_; }

private:
    test::VtermScreen screen_;
};

TableRow BytesRow(const std::string& measure, std::size_t ours, std::size_t floor, const std::string& difference) {
    const double ratio = static_cast<double>(ours) / static_cast<double>(floor);
    return TableRow{measure,
                    FormatBytes(static_cast<double>(ours)) + (difference.empty() ? "" : " (not exact: " + difference + ")"),
                    "",
                    FormatBytes(static_cast<double>(floor)),
                    FormatRatio(ratio),
                    "<= 1.05x floor",
                    VerdictOf(difference.empty() && ratio <= kAllowance)};
}

// A pseudo-terminal: the door's side is a board's stdio door, the other
// the caller's line.
struct PseudoTerminal {
    PseudoTerminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        // On failure `terminal` stays -1, which `SlowLineRow` tests; the destructor closes what
        // was opened.
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    }
    ~PseudoTerminal() {
        if (terminal >= 0) ::close(terminal);
        if (master >= 0) ::close(master);
    }
    int master = -1, terminal = -1;
};

TableRow SlowLineRow(const SessionScreens& session) {
    const std::string measure = "Door at 2400 baud: Enter on day 1 to day 2 settled";
    PseudoTerminal pty;
    if (pty.terminal < 0) return NotMeasuredRow(measure, "no pseudo-terminal", "<= bytes / 240 B/s + 1 frame");
    // Declared after `pty` so that the model and the door are destroyed before its descriptors
    // close.
    test::TerminalModel line(pty.master, {.kitty = false, .bytesPerSecond = static_cast<int>(kBytesPerSecond)});
    DoorFrontEnd door({.inputFd = pty.terminal, .outputFd = pty.terminal});
    door.Present(session.firstDay);
    line.WaitQuiet(500, 60000);
    // The clock starts after the wait for the first day's bytes, or they would count towards the
    // step.
    const auto typed = test::TerminalModel::Clock::now();
    line.Type("\r");
    if (door.NextKey() != KeyEvent::Character('\r')) return NotMeasuredRow(measure, "Enter did not come", "");
    door.Present(session.secondDay);
    line.WaitQuiet(500, 60000);
    // Ends at the last byte's arrival, so the quiet time waited to be sure of it is not counted.
    const double settled_ms = std::chrono::duration<double, std::milli>(line.LastReceived() - typed).count();
    const std::size_t bytes = line.ReceivedSince(typed);
    // The goal follows the bytes really received: 1200 bytes give 5000 + 16.7 = 5016.7 ms. The row
    // thus judges delay beyond the line's speed, while the bytes rows judge the amount.
    const double goal_ms = 1000.0 * static_cast<double>(bytes) / kBytesPerSecond + kFrame_ms;
    return TableRow{measure,
                    FormatMilliseconds(settled_ms) + " (" + FormatBytes(static_cast<double>(bytes)) + ")",
                    "",
                    FormatMilliseconds(goal_ms) + " (the bytes at 240 B/s + 1 frame)",
                    FormatRatio(settled_ms / goal_ms),
                    "<= 1x",
                    VerdictOf(settled_ms <= goal_ms)};
}

}  // namespace

std::vector<TableRow> DoorSlowLineRows(const SessionScreens& session) { return {SlowLineRow(session)}; }

std::vector<TableRow> DoorBytesRows(const SessionScreens& session) {
    DoorLine door;
    const DoorConnection connection;
    FloorPainter floor(ColourMode::AnsiBbs,
                       FloorCodes{.eraseCharacters = false, .repeat = false, .bareLineFeed = false, .utf8 = false});
    std::vector<TableRow> rows;
    const struct {
        const char* measure;
        const PcDisplay& display;
    } steps[] = {
        {"Door: record screen, first paint", session.firstDay},
        {"Door: day step", session.secondDay},
        {"Door: chart's mosaic after day 2", session.chart},
    };
    BbsScreen oursShown, floorShown;
    for (const auto& step : steps) {
        const std::string ours = door.Present(step.display);
        std::optional<DoorScreen> screen = DoorCells(step.display, connection);
        if (!screen) throw std::runtime_error("a door screen does not fit");
        // The door never writes the bottom-right cell (a terminal that wraps
        // at once would scroll): it shows a blank in its background, and the
        // floor paints that too.
        TerminalCell& last = screen->cells[static_cast<std::size_t>(connection.rows * kTextColumns - 1)];
        // `last` refers into the screen itself, so the floor and both comparisons below see the
        // blank.
        last = TerminalCell{U' ', 7, last.background};
        // Without a cursor row the last row stands in, for the floor and the comparisons alike.
        const int cursorRow = screen->cursorRow.value_or(connection.rows - 1);
        const std::string least = floor.Paint(screen->cells, screen->cursorColumn, cursorRow);
        oursShown.Feed(ours);
        floorShown.Feed(least);
        std::string difference = PictureDifference(oursShown.Screen(), screen->cells, screen->cursorColumn, cursorRow);
        // The floor is checked too: its byte count is a fair measure only if it shows the same
        // picture.
        if (const std::string floorDifference =
                PictureDifference(floorShown.Screen(), screen->cells, screen->cursorColumn, cursorRow);
            !floorDifference.empty())
            difference += "; the floor's: " + floorDifference;
        rows.push_back(BytesRow(step.measure, ours.size(), least.size(), difference));
    }
    return rows;
}

}  // namespace duvo::bench
