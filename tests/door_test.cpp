// The door's drop files and its telnet stream.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/terminal/cells/ecma48.h"
#include "platform/terminal/door/door_front_end.h"
#include "platform/terminal/door/drop_file.h"
#include "platform/terminal/door/telnet_stream.h"
#include "platform/program_halt.h"
#include "tests/support/screen_frames.h"
#include "tests/support/vterm_screen.h"

namespace duvo {
namespace {

// A drop file's lines, joined with CR LF as DOS boards write them, cut or
// padded with filler lines to `count` lines in all.
std::string Lines(std::initializer_list<std::string_view> first, int count) {
    std::string text;
    int written = 0;
    for (const std::string_view line : first) {
        // A `count` below the number of lines given cuts the file short: DorInfo with 11 stops
        // before its 12th line, the minutes, which makes the truncated file of the bad cases.
        if (written == count) break;
        text += std::string(line) + "\r\n";
        ++written;
    }
    // Filler stands in for lines that nobody looks at, so that a file fails for its contents and
    // not for its length.
    for (; written < count; ++written) text += "x\r\n";
    return text;
}

std::string Door32(std::string_view comm, std::string_view handle, std::string_view minutes,
                   std::string_view emulation) {
    return Lines({comm, handle, "38400", "Mystic 1.12", "7", "Jane Caller", "jane", "20", minutes, emulation, "3"}, 11);
}

// door.sys with the four lines read: 1, 19, 20, 21.
std::string DoorSys(std::string_view port, std::string_view minutes, std::string_view graphics,
                    std::string_view rows, int count = 52) {
    std::string text;
    for (int line = 1; line <= count; ++line) {
        const std::string_view value = line == 1    ? port
                                       : line == 19 ? minutes
                                       : line == 20 ? graphics
                                       : line == 21 ? rows
                                                    : std::string_view("0");
        text += std::string(value) + "\r\n";
    }
    return text;
}

std::string DorInfo(std::string_view port, std::string_view graphics, std::string_view minutes, int count = 13) {
    return Lines({"Night Owl BBS", "SYSOP", "NAME", port, "2400 BAUD,N,8,1", "0", "JANE", "CALLER", "Springfield",
                  graphics, "20", minutes, "-1"},
                 count);
}

TEST(DropFileTest, NamesInAnyCase) {
    EXPECT_EQ(DropFileKindOf("/bbs/node3/DOOR32.SYS"), DropFileKind::Door32);
    EXPECT_EQ(DropFileKindOf("door.sys"), DropFileKind::DoorSys);
    EXPECT_EQ(DropFileKindOf("temp/DORINFO1.DEF"), DropFileKind::DorInfo);
    EXPECT_EQ(DropFileKindOf("dorinfo12.def"), DropFileKind::DorInfo);
    // Near misses: no number after "dorinfo", a letter in its place, a trailing slash that leaves
    // no file name, a further extension, and an empty path. None may be taken for a drop file.
    for (const char* other : {"dorinfo.def", "dorinfoX.def", "door32.sys/", "chain.txt", "door32.sys.bak", ""})
        EXPECT_EQ(DropFileKindOf(other), std::nullopt) << other;
}

// One well-formed file and what must be read from it. `socket` is empty unless the comm type is
// telnet: the serial door32 case has the handle 4 on its second line and still expects none.
struct GoodCase {
    const char* name;
    DropFileKind kind;
    std::string contents;
    CommType comm;
    std::optional<int> socket;
    long minutes;
    bool ansi;
    int rows;
};

TEST(DropFileTest, GoodFilesGiveTheirFields) {
    // Among the edges here: LF alone ends a line as well as CR LF, and spaces round a number are
    // ignored. Twenty nines do not fit a 64-bit long and must become kUnlimitedMinutes rather than
    // an error or a wrapped number. A door.sys screen length of 24 is kept, while 23 gives 25
    // rows.
    const GoodCase cases[] = {
        {"door32 telnet", DropFileKind::Door32, Door32("2", "5", "57", "1"), CommType::Telnet, 5, 57, true, 25},
        {"door32 local, ascii", DropFileKind::Door32, Door32("0", "0", "60", "0"), CommType::Local, {}, 60, false, 25},
        {"door32 serial, no socket", DropFileKind::Door32, Door32("1", "4", "9", "2"), CommType::Serial, {}, 9, true,
         25},
        {"door32 LF ends, spaces", DropFileKind::Door32,
         "2\n 7 \n38400\nX\n1\nA\nB\n10\n32767\n1\n1", CommType::Telnet, 7, 32767, true, 25},
        {"door32 unlimited", DropFileKind::Door32, Door32("2", "5", "99999999999999999999", "1"), CommType::Telnet, 5,
         kUnlimitedMinutes, true, 25},
        {"door.sys local 24 rows", DropFileKind::DoorSys, DoorSys("COM0:", "45", "GR", "24"), CommType::Local, {}, 45,
         true, 24},
        {"door.sys serial NG", DropFileKind::DoorSys, DoorSys("com1:", "3", "ng", "23"), CommType::Serial, {}, 3,
         false, 25},
        {"door.sys of 31 lines", DropFileKind::DoorSys, DoorSys("COM2", "0", "GR", "25", 31), CommType::Serial, {}, 0,
         true, 25},
        {"dorinfo local ansi", DropFileKind::DorInfo, DorInfo("COM0", "1", "30"), CommType::Local, {}, 30, true, 25},
        {"dorinfo without fossil line", DropFileKind::DorInfo, DorInfo("COM1", "0", "12", 12), CommType::Serial, {},
         12, false, 25},
    };
    for (const GoodCase& c : cases) {
        const DropFileOutcome outcome = ParseDropFile(c.kind, c.contents);
        const auto* drop = std::get_if<DropFile>(&outcome);
        // The failure is recorded and the loop goes on, so one file that does not parse does not
        // hide the results of the others; `drop` must not be used past this point when it is null.
        if (drop == nullptr) {
            ADD_FAILURE() << c.name << ": line " << std::get<DropFileProblem>(outcome).line << ": "
                          << std::get<DropFileProblem>(outcome).what;
            continue;
        }
        EXPECT_EQ(drop->comm, c.comm) << c.name;
        EXPECT_EQ(drop->socketHandle, c.socket) << c.name;
        EXPECT_EQ(drop->minutesLeft, c.minutes) << c.name;
        EXPECT_EQ(drop->ansi, c.ansi) << c.name;
        EXPECT_EQ(drop->screenRows, c.rows) << c.name;
    }
}

// `line` counts from 1. For a file that is too short it is the first line missing: three lines of
// door32 give 4. It is 0 when the problem belongs to the file as a whole, such as its size.
struct BadCase {
    const char* name;
    DropFileKind kind;
    std::string contents;
    int line;
    const char* what;
};

TEST(DropFileTest, BadFilesNameTheLineAndTheProblem) {
    const BadCase cases[] = {
        {"empty", DropFileKind::Door32, "", 1, "the file ends here, and needs 11 lines"},
        {"door32 short", DropFileKind::Door32, "2\r\n5\r\n38400\r\n", 4, "the file ends here, and needs 11 lines"},
        {"door32 comm type 3", DropFileKind::Door32, Door32("3", "5", "57", "1"), 1,
         "the comm type is out of range (0 to 2)"},
        {"door32 negative handle", DropFileKind::Door32, Door32("2", "-1", "57", "1"), 2,
         "the comm handle is not a number"},
        {"door32 huge handle", DropFileKind::Door32, Door32("2", "99999999999", "57", "1"), 2,
         "the comm handle is out of range (0 to 1048576)"},
        {"door32 minutes words", DropFileKind::Door32, Door32("2", "5", "lots", "1"), 9,
         "the minutes left are not a number"},
        {"door32 negative minutes", DropFileKind::Door32, Door32("2", "5", "-5", "1"), 9,
         "the minutes left are not a number"},
        {"door32 emulation 9", DropFileKind::Door32, Door32("2", "5", "5", "9"), 10,
         "the emulation is out of range (0 to 4)"},
        {"door.sys short", DropFileKind::DoorSys, DoorSys("COM0:", "5", "GR", "25", 20), 21,
         "the file ends here, and needs 21 lines"},
        {"door.sys port", DropFileKind::DoorSys, DoorSys("LPT1:", "5", "GR", "25"), 1, "the COM port is not COMn"},
        {"door.sys graphics", DropFileKind::DoorSys, DoorSys("COM0:", "5", "ANSI", "25"), 20,
         "the graphics mode is not GR, NG, 7E or RIP"},
        {"door.sys rows 0", DropFileKind::DoorSys, DoorSys("COM0:", "5", "GR", "0"), 21,
         "the screen length is out of range (1 to 255)"},
        {"dorinfo short", DropFileKind::DorInfo, DorInfo("COM0", "1", "5", 11), 12,
         "the file ends here, and needs 12 lines"},
        {"dorinfo graphics", DropFileKind::DorInfo, DorInfo("COM0", "7", "5"), 10,
         "the graphics mode is out of range (0 to 3)"},
        {"too long", DropFileKind::Door32, Door32("2", "5", "5", "1") + std::string(kDropFileLimit_bytes, ' '), 0,
         "longer than 65536 bytes"},
    };
    for (const BadCase& c : cases) {
        const DropFileOutcome outcome = ParseDropFile(c.kind, c.contents);
        const auto* problem = std::get_if<DropFileProblem>(&outcome);
        // Fatal, unlike the check in the good cases: `problem` is dereferenced right below, so the
        // test has to stop here when the file parsed after all.
        ASSERT_NE(problem, nullptr) << c.name;
        EXPECT_EQ(problem->line, c.line) << c.name;
        EXPECT_EQ(problem->what, c.what) << c.name;
    }
}

TEST(DropFileTest, ReadingAFileThatIsNotThere) {
    const DropFileOutcome missing = ReadDropFile("/nonexistent/DOOR32.SYS");
    ASSERT_TRUE(std::holds_alternative<DropFileProblem>(missing));
    EXPECT_EQ(std::get<DropFileProblem>(missing).line, 0);
    EXPECT_EQ(std::get<DropFileProblem>(missing).what, "No such file or directory");
    // The name decides which format is parsed, so a path with any other name is a problem of its
    // own and not a guess at the format.
    const DropFileOutcome unnamed = ReadDropFile("/etc/hostname");
    EXPECT_EQ(std::get<DropFileProblem>(unnamed).what, "not named door32.sys, door.sys or dorinfoN.def");
}

// Bytes from a telnet client and the key bytes they mean, fed whole and
// also one byte a read, since a command may be cut anywhere.
TEST(TelnetStreamTest, ByteStreamsGiveExactlyTheirKeys) {
    // Strings with a NUL inside are built with an explicit length, since a plain literal would end
    // at the first one; change the bytes and the length together. In the subnegotiation, IAC IAC
    // is a data byte and must not end it, only IAC 0xF0 does. A command between CR and NUL parts
    // the two, so that NUL comes through as a key byte.
    const struct {
        const char* name;
        std::string received;
        std::string keys;
    } cases[] = {
        {"CR NUL is one Enter", std::string("\r\0\r\0", 4), "\r\r"},
        {"CR LF is one Enter", "\r\n\r\n", "\r\r"},
        {"a lone LF stays", "\n", "\n"},
        {"CR CR LF is two", "\r\r\n", "\r\r"},
        {"IAC IAC is 0xFF", "a\xFF\xFFz", "a\xFFz"},
        {"negotiation in the middle of a key", "\x1B[\xFF\xFB\x01" "A", "\x1B[A"},
        {"DO, DONT, WONT dropped", "\xFF\xFD\x03g\xFF\xFE\x22\xFF\xFC\x01x", "gx"},
        {"subnegotiation dropped whole", std::string("\xFF\xFA\x1F\x00\x50\xFF\xFF\x00\x19\xFF\xF0G", 12), "G"},
        {"NOP and AYT dropped", "\xFF\xF1\xFF\xF6x", "x"},
        {"CR then IAC command then NUL", std::string("\r\xFF\xF1\0", 4), std::string("\r\0", 2)},
        {"a cut IAC at the end waits", "x\xFF", "x"},
        {"a cut option at the end waits", "x\xFF\xFB", "x"},
    };
    for (const auto& c : cases) {
        std::string whole;
        TelnetInputFilter().Feed(c.received, whole);
        EXPECT_EQ(whole, c.keys) << c.name;
        std::string bytewise;
        TelnetInputFilter filter;
        // One filter serves all the one-byte reads, because what it remembers between calls is
        // under test: after a lone IAC or CR the meaning of the next byte depends on it. The bytes
        // it returns are appended to `bytewise`.
        for (const char byte : c.received) filter.Feed(std::string_view(&byte, 1), bytewise);
        EXPECT_EQ(bytewise, c.keys) << c.name << " (a byte a read)";
    }
}

TEST(TelnetStreamTest, ACutIacIsFinishedByTheNextRead) {
    TelnetInputFilter filter;
    std::string keys;
    // The first read yields nothing yet, as a single 0xFF may open a command or be half of a
    // doubled one. The second read's 0xFF settles it: one 0xFF, then "g".
    filter.Feed("\xFF", keys);
    filter.Feed("\xFF" "g", keys);
    EXPECT_EQ(keys, "\xFFg");
}

TEST(TelnetStreamTest, OutputDoublesEvery0xFF) {
    // Two 0xFF bytes become four, while 0xDB, high but no IAC, passes as it is. An undoubled 0xFF
    // would be read by the client as the start of a telnet command.
    EXPECT_EQ(TelnetEscaped("\xDB\xFF\xFF x"), "\xDB\xFF\xFF\xFF\xFF x");
    EXPECT_EQ(TelnetEscaped(""), "");
}

// Ten megabytes of random bytes: no more keys than bytes, the same keys
// whatever the cuts, and the filter holds nothing that grows.
TEST(TelnetStreamTest, RandomBytesInAnyCutsGiveTheSameKeys) {
    std::string stream(10 * 1024 * 1024, '\0');
    // A fixed seed makes each run use the same bytes, so a failure can be repeated.
    std::uint32_t seed = 0x2545F491;
    for (char& c : stream) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after very short
        // cycles; the lowest one merely alternates.
        c = static_cast<char>(seed >> 24);
    }
    std::string whole;
    TelnetInputFilter().Feed(stream, whole);
    std::string pieces;
    TelnetInputFilter filter;
    // Cuts run 1, 2, 3 up to 4093 and then start at 1 again, since 4093 % 4093 + 1 is 1. `at`
    // moves on by the old cut before the new one is worked out, so no byte is skipped or fed
    // twice; substr shortens the last piece.
    for (std::size_t at = 0, cut = 1; at < stream.size(); at += cut, cut = cut % 4093 + 1)
        filter.Feed(std::string_view(stream).substr(at, cut), pieces);
    EXPECT_EQ(whole, pieces);
    // Strictly fewer: in so many random bytes some are bound to be telnet commands, which are
    // dropped.
    EXPECT_LT(whole.size(), stream.size());
    // One byte of state leaves no room for a buffer or a pointer to one, so memory use cannot grow
    // with the input.
    static_assert(sizeof(TelnetInputFilter) == 1);
}

// ANSI-BBS colours: bold for a bright foreground, set after a reset since
// only a reset undoes it, and only the 8 dark backgrounds.
TEST(DoorScreenTest, ColoursAreAnsiBbs) {
    // Colours are PC numbers, with red and blue in the opposite bits to ANSI: PC 1 (blue) is 44
    // and PC 4 (red) is 41 as backgrounds. -1 means no change, or nothing known for the previous
    // one. Setting the foreground needs a reset, which also loses the background, so that is sent
    // again; the last case changes the background alone and needs no reset.
    const struct {
        int foreground, background, previousBackground;
        const char* bytes;
    } cases[] = {
        {14, 1, -1, "\x1b[0;1;33;44m"},  // yellow on blue
        {6, -1, 4, "\x1b[0;33;41m"},     // brown, the red background kept
        {7, -1, -1, "\x1b[0;37;40m"},    // nothing known: black
        {-1, 12, 0, "\x1b[41m"},         // light red background: red
    };
    for (const auto& c : cases) {
        std::string out;
        AppendPcColours(out, c.foreground, c.background, ColourMode::AnsiBbs, c.previousBackground);
        EXPECT_EQ(out, c.bytes) << c.foreground << " on " << c.background;
    }
}

// A bright background moves into the foreground where the glyph allows.
TEST(DoorScreenTest, BrightBackgroundsMoveToTheForeground) {
    // Swapping the two colours together with the half block leaves the picture the same and puts
    // the bright colour in front. Where that cannot work, for a letter or two bright halves, the
    // background loses its bright bit: 14 becomes 6, 11 becomes 3.
    const struct {
        TerminalCell in, out;
    } cases[] = {
        {{U'\u2580', 1, 14}, {U'\u2584', 14, 1}},   // blue over yellow: yellow under blue
        {{U'\u2584', 4, 9}, {U'\u2580', 9, 4}},
        {{U' ', 7, 10}, {U'\u2588', 10, 2}},         // a bright blank: a full block
        {{U'\u2580', 15, 14}, {U'\u2580', 15, 6}},  // both bright: the background darkens
        {{U'A', 0, 11}, {U'A', 0, 3}},
        {{U'\u2580', 1, 6}, {U'\u2580', 1, 6}},      // dark: as it was
    };
    for (const auto& c : cases) {
        TerminalGrid grid{};
        grid[5] = c.in;
        MoveBrightBackgrounds(grid);
        EXPECT_EQ(grid[5], c.out) << static_cast<int>(c.in.glyph) << " " << int(c.in.foreground) << " on "
                                  << int(c.in.background);
    }
}

// A caller at the far end of a socket: keeps what the door writes, each
// read with the time it came.
class Caller {
public:
    using Clock = std::chrono::steady_clock;

    Caller() {
        int pair[2];
        // On failure both descriptors stay -1 and no thread is started, which is why the
        // destructor asks whether the reader can be joined.
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return;
        door_ = pair[0];
        caller_ = pair[1];
        // Reading on a thread of its own keeps the socket's buffer from filling up and blocking
        // the door's writes, and gives each piece the time it really came. The thread uses members
        // of this object, so it must end before they go.
        reader_ = std::thread([this] {
            char buffer[4096];
            for (;;) {
                const ssize_t got = ::read(caller_, buffer, sizeof buffer);
                if (got <= 0) return;
                // Taken after the read and not before it, or a reader waiting for bytes would keep
                // Chunks() out.
                std::lock_guard lock(mutex_);
                chunks_.emplace_back(Clock::now(), std::string(buffer, static_cast<std::size_t>(got)));
            }
        });
    }
    ~Caller() {
        ::shutdown(caller_, SHUT_RDWR);
        // The shutdown above wakes the reader from its blocking read with an end of file; without
        // it this join would wait for ever. The descriptors are closed last, when no thread uses
        // them any more.
        if (reader_.joinable()) reader_.join();
        ::close(door_);
        ::close(caller_);
    }
    // The descriptor stays owned by the Caller, which closes it. The door uses it for input and
    // output alike, so the Caller has to outlive the door.
    int DoorSide() const { return door_; }
    void Type(std::string_view keys) const { [[maybe_unused]] auto n = ::write(caller_, keys.data(), keys.size()); }
    // Returns a copy, so the caller can go through it without the lock. To have the bytes the door
    // sends as it closes, let the door be destroyed first; the tests do this with an inner block.
    std::vector<std::pair<Clock::time_point, std::string>> Chunks() {
        // What is still on its way is read first.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard lock(mutex_);
        return chunks_;
    }

private:
    int door_ = -1, caller_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    // Guarded by `mutex_`, in order of arrival. The pieces are whatever one read returned, so an
    // escape sequence may be spread over two of them.
    std::vector<std::pair<Clock::time_point, std::string>> chunks_;
};

PcDisplay RecordLike() {
    PcDisplay display;
    // A row of dashes, well away from the last row, shows whether the screen survives the notices
    // drawn later.
    for (int column = 0; column < kTextColumns; ++column) display.Cell(column, 2) = TextCell{'-', MakeAttribute(7, 0)};
    display.cursorColumn = 0;
    display.cursorRow = 24;
    return display;
}

// The exit code NextKey ends the door with, or -1 for a key.
int EndOf(DoorFrontEnd& door) {
    // The door ends by throwing out of NextKey. Catching it here leaves the door object to its own
    // scope, where its destructor still runs before the test looks at what was sent.
    try {
        door.NextKey();
        return -1;
    } catch (const ProgramHalt& halt) {
        return halt.exitCode;
    }
}

// The notices on the last row as the caller's terminal shows them, each with
// how long after the first screen it came; the row's last text is the end's.
TEST(DoorTime, TheLastRowCountsTheMinutesDownAndTheDoorEndsOnTime) {
    using namespace std::chrono;
    // A door minute is shortened to 100 ms, so the longest case takes about 0.6 s.
    constexpr milliseconds kMinute{100};
    const struct {
        // Notices come at 5, 2 and 1 minutes left, and at once when the door starts with fewer
        // than 5. So 6 minutes are silent for the first one, while 3 begin with "3 minutes left".
        long minutesLeft;
        std::vector<std::string> notices;
    } cases[] = {
        {6, {"5 minutes left", "2 minutes left", "1 minute left", "Your time is up. Back to the board..."}},
        {3, {"3 minutes left", "2 minutes left", "1 minute left", "Your time is up. Back to the board..."}},
        {1, {"1 minute left", "Your time is up. Back to the board..."}},
    };
    for (const auto& c : cases) {
        Caller caller;
        // Taken before the door exists, so the time measured can only be longer than the door's
        // own, and the lower bounds below hold. The upper bound leaves a second for a slow
        // machine.
        const auto start = Caller::Clock::now();
        int code = 0;
        {
            DoorFrontEnd door({.inputFd = caller.DoorSide(), .outputFd = caller.DoorSide(),
                               .charset = OutputCharset::Utf8(), .minutesLeft = c.minutesLeft, .idleMinutes = 0,
                               .minute = kMinute});
            door.Present(RecordLike());
            code = EndOf(door);
        }
        const auto ended = Caller::Clock::now();
        EXPECT_EQ(code, kTimeUpExitCode) << c.minutesLeft;
        EXPECT_GE(ended - start, kMinute * c.minutesLeft) << c.minutesLeft;
        EXPECT_LT(ended - start, kMinute * c.minutesLeft + seconds(1)) << c.minutesLeft;

        test::VtermScreen screen;
        std::vector<std::string> seen;
        std::vector<milliseconds> when;
        for (const auto& [at, bytes] : caller.Chunks()) {
            screen.Feed(bytes);
            std::string row = screen.RowText(24);
            // On a blank row the search finds nothing and the whole text is erased; the next line
            // then gets npos + 1, which is 0, and erases nothing more. Blank rows so end up empty
            // and are passed over.
            row.erase(0, row.find_first_not_of(' '));
            row.erase(row.find_last_not_of(' ') + 1);
            // The row is looked at after each piece, but only a change of text counts, so output
            // elsewhere on the screen does not repeat a notice.
            if (!row.empty() && (seen.empty() || seen.back() != row)) {
                seen.push_back(row);
                when.push_back(duration_cast<milliseconds>(at - start));
            }
            EXPECT_EQ(screen.Character(79, 24), U' ') << "the notice reaches the bottom-right cell";
        }
        EXPECT_EQ(seen, c.notices) << c.minutesLeft;
        // Each at its minute: 5, 2 and 1 left.
        if (c.minutesLeft == 6 && when.size() == 4) {
            // Starting from 6, 5 minutes are left after 1, 2 after 4 and 1 after 5. The size is
            // checked first because a mismatch in the notices above does not stop the test.
            EXPECT_GE(when[0], kMinute * 1);
            EXPECT_GE(when[1], kMinute * 4);
            EXPECT_GE(when[2], kMinute * 5);
        }
        EXPECT_EQ(screen.RowText(2).substr(0, 3), "---") << "the screen stays under the notices";
    }
}

TEST(DoorTime, UnlimitedMinutesAreNoOverflowIntoThePast) {
    // 10 million minutes of a whole minute each, from now: the caller's key
    // comes back as a key.
    Caller caller;
    DoorFrontEnd door({.inputFd = caller.DoorSide(), .outputFd = caller.DoorSide(), .minutesLeft = kUnlimitedMinutes});
    door.Present(RecordLike());
    caller.Type("x");
    // Had the deadline wrapped round into the past, NextKey would throw instead of returning the
    // key that is waiting.
    EXPECT_EQ(door.NextKey(), KeyEvent::Character('x'));
}

TEST(DoorTime, OnlyTheCallersKeysPutTheIdleLimitOff) {
    using namespace std::chrono;
    Caller caller;
    // Two minutes of 200 ms make an idle limit of 400 ms. `telnet` has to be on for the commands
    // below to be filtered out of the input.
    DoorFrontEnd door({.inputFd = caller.DoorSide(), .outputFd = caller.DoorSide(), .telnet = true,
                       .idleMinutes = 2, .minute = milliseconds(200)});
    door.Present(RecordLike());
    // The key is sent at about 100 ms, the commands and answers at about 200 to 700 ms. If those
    // counted as keys, the door would end near 1100 ms; as they do not, it ends near 500 ms.
    std::thread typing([&caller] {
        std::this_thread::sleep_for(milliseconds(100));
        caller.Type("x");
        // Telnet commands (NOP, a window size) are no keys.
        for (int i = 0; i < 6; ++i) {
            std::this_thread::sleep_for(milliseconds(100));
            // Nor is an answer to a question (DA1's).
            caller.Type(std::string("\xFF\xF1\xFF\xFA\x1F\x00\x50\x00\x19\xFF\xF0\x1B[?62;4c", 19));
        }
    });
    const auto start = steady_clock::now();
    EXPECT_EQ(door.NextKey(), KeyEvent::Character('x'));
    EXPECT_EQ(EndOf(door), kIdleExitCode);
    const auto idle = steady_clock::now() - start;
    // Joined before `caller` goes out of scope, since the thread is still writing to it when the
    // door has ended.
    typing.join();
    // 400 ms after the key, not after the last command (1100 ms).
    EXPECT_GE(idle, milliseconds(500));
    EXPECT_LT(idle, milliseconds(1000));
}

// What the caller's terminal answers, and what the door makes of it: the
// questions it sends (DA1 first, CTerm's own only to CTerm), and whether the
// title goes as a sixel picture. The answers are never keys.
TEST(DoorPictures, AnswerStreamsDecideThePictures) {
    const std::string cterm = "\x1b[=67;84;101;114;109;49;51;49c";
    // The 4 that stands for sixel must be a whole parameter, in any place. The first DA1 answer
    // decides and later ones are ignored. CTerm's second answer counts only after its full
    // identification, as before that the door has not asked for it.
    const struct {
        const char* name;
        std::string answers;
        bool sixel;
        bool cterm;  // asked CTerm's question; the status line freed
    } cases[] = {
        {"DA1 with sixel", "\x1b[?62;4;22c", true, false},
        {"DA1 with sixel first", "\x1b[?4c", true, false},
        {"DA1 without", "\x1b[?1;2c", false, false},
        {"14 is not 4", "\x1b[?64;14;44c", false, false},
        {"CTerm with pixel operations", cterm + "\x1b[<0;1;2;3;4;5;6;7c", true, true},
        {"CTerm without", cterm + "\x1b[<0;1;2;3c", false, true},
        {"not CTerm", "\x1b[=65;66c\x1b[<0;4c", false, false},
        {"CTerm's attributes unasked", "\x1b[<0;4c", false, false},
        {"CTerm's name cut short", "\x1b[=67;84;101;114c\x1b[<4c", false, false},
        {"no answer", "", false, false},
        {"a second DA1 changes nothing", "\x1b[?1;2c\x1b[?4c", false, false},
    };
    for (const auto& c : cases) {
        Caller caller;
        {
            DoorFrontEnd door({.inputFd = caller.DoorSide(), .outputFd = caller.DoorSide(), .askForPictures = true});
            door.Present(test::TitleFrames("\n")[0]);
            // The "x" follows the answers in the same stream, so getting it as the first key
            // proves that they were all taken in and that none came out as keys.
            caller.Type(c.answers + "x");
            EXPECT_EQ(door.NextKey(), KeyEvent::Character('x')) << c.name;
        }
        // Joined into one string, since a sequence cut between two reads would not be found in
        // either.
        std::string sent;
        for (const auto& chunk : caller.Chunks()) sent += chunk.second;
        // Searching backwards from position 0 can only match at the very start, so this checks
        // what the stream begins with. The next check starts at 1 to step over that first
        // question.
        EXPECT_EQ(sent.rfind("\x1b[c", 0), 0u) << c.name << ": DA1 first";
        EXPECT_EQ(sent.find("\x1b[c", 1), std::string::npos) << c.name << ": DA1 once";
        EXPECT_EQ(sent.find("\x1b[<c") != std::string::npos, c.cterm) << c.name;
        EXPECT_EQ(sent.find("\x1bP") != std::string::npos, c.sixel) << c.name << ": the sixel picture";
        EXPECT_EQ(sent.find("\x1b[0$~") != std::string::npos, c.cterm && c.sixel) << c.name << ": row 25 freed";
        // Given back at the end.
        EXPECT_EQ(sent.find("\x1b[1$~") != std::string::npos, c.cterm && c.sixel) << c.name;
        // The picture covers the 80x25 cells of 8x16 pixels.
        if (c.sixel) {
            EXPECT_NE(sent.find("\"1;1;640;400"), std::string::npos) << c.name;
        }
    }
}

// The bottom-right cell is never written but erased, and the erase shows
// one colour: the one most of the cell's pixels have, so that the cell blends
// in with the picture around it. Half and half goes to the colour that goes
// on into the cells on its left and above.
TEST(DoorScreenTest, TheBottomRightCellIsErasedInTheColourMostOfItsPixelsHave) {
    // The top left pixel of the bottom-right cell; offsets 0 to 7 from here stay inside its 64
    // pixels.
    constexpr int kLeft = 79 * kGraphicsCell_px, kTop = 24 * kGraphicsCell_px;
    // Both ends are included, so `kLeft` to `kLeft + 7` is a full cell's width.
    const auto fill = [](PcDisplay& display, int left, int top, int right, int bottom, std::uint8_t colour) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) display.Pixel(x, y) = colour;
    };
    const struct {
        const char* what;
        // A plain function pointer, which a lambda can become only if it captures nothing; that is
        // why `fill` is handed in as an argument.
        void (*paint)(PcDisplay&, decltype(fill)&);
        int shown;
        int rows = 25;
    } cases[] = {
        // 36 black pixels, 28 red, drawn as the upper half block black over red.
        {"the chart's corner: its red frame's two right columns and two bottom rows on black",
         [](PcDisplay& d, decltype(fill)& f) {
             // Two columns and two rows of 8 pixels make 32, less the 4 they share: 28 red, which
             // leaves 36 black.
             f(d, kLeft + 6, 0, kLeft + 7, kTop + 7, 4);
             f(d, 0, kTop + 6, kLeft + 7, kTop + 7, 4);
         },
         0},
        {"the chart's corner on 24 rows, the picture squeezed",
         [](PcDisplay& d, decltype(fill)& f) {
             f(d, kLeft + 6, 0, kLeft + 7, kTop + 7, 4);
             f(d, 0, kTop + 6, kLeft + 7, kTop + 7, 4);
         },
         0, 24},
        {"red with a black line through it",
         [](PcDisplay& d, decltype(fill)& f) {
             f(d, kLeft, kTop, kLeft + 7, kTop + 7, 4);
             f(d, kLeft + 2, kTop, kLeft + 2, kTop + 7, 0);
         },
         4},
        {"half red, half black, red on its left",
         [](PcDisplay& d, decltype(fill)& f) { f(d, kLeft - 8, kTop, kLeft + 3, kTop + 7, 4); }, 4},
        {"half red, half black, black on its left",
         [](PcDisplay& d, decltype(fill)& f) { f(d, kLeft + 4, kTop, kLeft + 7, kTop + 7, 4); }, 0},
        {"blue over black, blue above, black on its left", [](PcDisplay& d, decltype(fill)& f) {
             // 32 pixels of each colour. The blue goes on into the cell above and the black into
             // the one on the left, and here the blue must win.
             f(d, kLeft, kTop - 8, kLeft + 7, kTop + 3, 1);
         },
         1},
        // ANSI-BBS has only the 8 dark backgrounds.
        {"light cyan", [](PcDisplay& d, decltype(fill)& f) { f(d, kLeft, kTop, kLeft + 7, kTop + 7, 11); }, 3},
    };
    for (const auto& c : cases) {
        PcDisplay display;
        display.mode = DisplayMode::Graphics;
        c.paint(display, fill);
        Caller caller;
        {
            DoorFrontEnd door({.inputFd = caller.DoorSide(), .outputFd = caller.DoorSide(),
                               .charset = OutputCharset::Utf8(), .rows = c.rows});
            door.Present(display);
        }
        const int last = c.rows - 1;
        test::VtermScreen screen(80, c.rows);
        int writes = 0;
        // Summed over all the pieces, so even a write that a later erase covers up is found; the
        // final screen alone would not show it.
        for (const auto& chunk : caller.Chunks()) writes += screen.FeedCountingWritesAt(chunk.second, 79, last);
        EXPECT_EQ(writes, 0) << c.what;
        EXPECT_EQ(screen.Character(79, last), U' ') << c.what;
        const int shown = screen.Background(79, last);
        // A background never set is the terminal's default, which counts as black here.
        EXPECT_EQ(shown == test::VtermScreen::kDefaultColour ? 0 : shown, c.shown) << c.what;
        EXPECT_EQ(screen.ScrolledLines(), 0) << c.what;
    }
}

TEST(DoorPictures, ATimeNoticeKeepsTheLastRowBelowThePicture) {
    Caller caller;
    {
        // With 3 minutes left the notice is due at once and takes the last row, so the picture may
        // cover just 24 rows of 16 pixels, 384 in all, or it would be drawn over the text.
        DoorFrontEnd door({.inputFd = caller.DoorSide(), .outputFd = caller.DoorSide(), .minutesLeft = 3,
                           .askForPictures = true});
        door.Present(test::TitleFrames("\n")[0]);
        caller.Type("\x1b[?62;4cx");
        EXPECT_EQ(door.NextKey(), KeyEvent::Character('x'));
    }
    std::string sent;
    for (const auto& chunk : caller.Chunks()) sent += chunk.second;
    EXPECT_NE(sent.find("\"1;1;640;384"), std::string::npos) << "24 rows of the picture";
    EXPECT_NE(sent.find("3 minutes left"), std::string::npos);
}

}  // namespace
}  // namespace duvo
