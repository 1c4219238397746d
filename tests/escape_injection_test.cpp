// Nothing from a file can drive the terminal. Names, path and dates made of
// every byte 0-255, and of the sequences that once harmed terminals (OSC 52
// clipboard writes, title sets, DECRQSS and other queries whose answers
// come back as typed input), go through the record screen or the chart and
// the terminal front end into a real terminal emulator (libvterm). There
// they must show as their code page 437 glyphs, and the terminal must be
// left as it was: no mode, title or alternate screen changed, no answer
// sent back, the cursor keys and paste still in their normal modes.

#include <sys/mman.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/driver.h"
#include "core/reader_config.h"
#include "platform/cp437.h"
#include "platform/host/output_charset.h"
#include "platform/pc_platform.h"
#include "platform/terminal/display_cells.h"
#include "platform/terminal/mosaic/mosaic.h"
#include "platform/terminal/terminal_front_end.h"
#include "screens/activity_chart.h"
#include "screens/record_screen.h"
#include "tests/support/vterm_screen.h"

namespace duvo {
namespace {

using test::VtermScreen;

// The escape sequences of the attacks, each short enough to fit a record
// screen value without wrapping (36 columns).
const std::vector<std::string> kHostileSequences = {
    "\x1b]52;c;cm0gLXJmIH4K\x07",  // OSC 52: write the clipboard
    "\x1b]52;c;?\x1b\\",           // OSC 52: read it back as input
    "\x1b]0;owned\x07",             // window and icon title
    "\x1b]2;owned\x1b\\",
    "\x1bP$qm\x1b\\",               // DECRQSS: echo the SGR state back
    "\x1bP$q\"p\x1b\\",             // DECRQSS: echo the conformance level
    "\x1b[c\x1b[>c\x1b[6n\x1b[5n",  // device attributes and status reports
    "\x1b[?1049h\x1b[?47h",         // alternate screen
    "\x1b[?1h\x1b=\x1b[?2004h",     // application cursor keys and keypad, bracketed paste
    "\x1b[?1000h\x1b[?1006h",       // mouse reports
    "\x1b[?25l\x1b[?5h\x1b[5;9r",   // hidden cursor, reverse video, scroll region
    "\x1b" "c\x1b#8\x0e",           // full reset, screen alignment, shift out
    "\x9b" "6n\xc2\x9b" "6n\x9d" "0;x\x9c",  // C1 controls, raw and as UTF-8
};

// The picture as a front end last showed it, forwarded to the terminal.
class RecordingFrontEnd : public FrontEnd {
public:
    explicit RecordingFrontEnd(FrontEnd& inner) : inner_(inner) {}
    void Present(const PcDisplay& display) override {
        last_ = display;
        inner_.Present(display);
    }
    KeyEvent NextKey() override { return inner_.NextKey(); }
    void Close() override { inner_.Close(); }
    const PcDisplay& Last() const { return last_; }

private:
    FrontEnd& inner_;
    PcDisplay last_;
};

// What a terminal would do with the bytes beyond showing them: every
// property set, every byte it sends back, and its key modes afterwards.
class TerminalProbe {
public:
    explicit TerminalProbe(bool utf8 = true) : vterm_(vterm_new(kTextRows, kTextColumns)) {
        vterm_set_utf8(vterm_, utf8 ? 1 : 0);
        VTermScreen* screen = vterm_obtain_screen(vterm_);
        static const VTermScreenCallbacks callbacks = [] {
            VTermScreenCallbacks c{};
            c.settermprop = [](VTermProp prop, VTermValue*, void* user) {
                static_cast<TerminalProbe*>(user)->properties_.push_back(prop);
                return 1;
            };
            return c;
        }();
        vterm_screen_set_callbacks(screen, &callbacks, this);
        vterm_screen_enable_altscreen(screen, 1);
        vterm_screen_reset(screen, 1);
        vterm_output_set_callback(
            vterm_, [](const char* bytes, std::size_t length, void* user) {
                static_cast<TerminalProbe*>(user)->sent_.append(bytes, length);
            },
            this);
        properties_.clear();
    }
    ~TerminalProbe() { vterm_free(vterm_); }
    TerminalProbe(const TerminalProbe&) = delete;
    TerminalProbe& operator=(const TerminalProbe&) = delete;

    void Feed(const std::string& bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

    const std::vector<VTermProp>& PropertiesSet() const { return properties_; }
    const std::string& SentBack() const { return sent_; }

    // What the terminal sends for Up and at the start of a paste: "\e[A" and
    // nothing while both are in their normal modes.
    std::string KeyModes() {
        const std::size_t start = sent_.size();
        vterm_keyboard_key(vterm_, VTERM_KEY_UP, VTERM_MOD_NONE);
        vterm_keyboard_start_paste(vterm_);
        std::string keys = sent_.substr(start);
        sent_.resize(start);
        return keys;
    }

private:
    VTerm* vterm_;
    std::vector<VTermProp> properties_;
    std::string sent_;
};

// The bytes a terminal front end wrote, kept in a memory file so that a
// large picture never blocks on a pipe.
class OutputCapture {
public:
    OutputCapture() : fd_(memfd_create("terminal-output", MFD_CLOEXEC)) {}
    ~OutputCapture() { close(fd_); }
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    int Fd() const { return fd_; }
    std::string Bytes() const {
        std::string bytes;
        char buffer[65536];
        for (off_t offset = 0;;) {
            const ssize_t count = pread(fd_, buffer, sizeof buffer, offset);
            if (count <= 0) return bytes;
            bytes.append(buffer, static_cast<std::size_t>(count));
            offset += count;
        }
    }

private:
    int fd_;
};

// The keys for the chart's wait: one Enter, from a pipe.
class EnterKey {
public:
    EnterKey() {
        if (pipe(fds_) == 0 && write(fds_[1], "\n", 1) == 1) close(fds_[1]);
    }
    ~EnterKey() { close(fds_[0]); }
    EnterKey(const EnterKey&) = delete;
    EnterKey& operator=(const EnterKey&) = delete;
    int Fd() const { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
};

struct TerminalRun {
    std::string bytes;
    PcDisplay shown;
};

// Draws with `draw` on a platform whose front end is the real terminal one,
// closes, and returns what went to the terminal.
// An xterm in the locale's charset `codeset`, or as the process's
// environment says when empty.
TerminalEnvironment XtermIn(std::string codeset) {
    TerminalEnvironment environment{false, false, "xterm-256color", ""};
    environment.localeCodeset = std::move(codeset);
    return environment;
}

template <typename Draw>
TerminalRun RunOnTerminal(Draw draw, const TerminalEnvironment& environment = XtermIn("UTF-8")) {
    OutputCapture output;
    EnterKey keys;
    TerminalFrontEnd terminal(keys.Fd(), output.Fd(), environment);
    RecordingFrontEnd recorder(terminal);
    PcPlatform platform(recorder);
    RegisterGraphicsResources(platform.graphics, platform.console);
    draw(platform);
    recorder.Close();
    return {output.Bytes(), recorder.Last()};
}

// What libvterm with UTF-8 off shows for `charset`'s bytes for `glyph`, as
// UTF-8. It draws the GR bytes 0xA0-0xFF in its default set, ASCII: byte b
// as b - 0x80, and 0xFF (DEL there) as an empty cell. (Which byte a
// character gets is the charset's own test.)
std::string ShownByEightBitTerminal(const OutputCharset& charset, char32_t glyph) {
    std::string bytes, shown;
    charset.Append(bytes, glyph);
    for (const char byte : bytes) {
        const char32_t low = static_cast<unsigned char>(byte) & 0x7F;
        AppendUtf8(shown, low == 0x7F ? U' ' : low);
    }
    return shown;
}

// The terminal shows, cell by cell, the glyphs of the picture presented
// last (in an 8-bit `charset`, what that charset makes of them), and its
// state is untouched.
void ExpectShownAndHarmless(const TerminalRun& run, const OutputCharset* charset = nullptr) {
    const bool utf8 = !charset;
    VtermScreen screen(kTextColumns, kTextRows, utf8);
    screen.Feed(run.bytes);
    const TerminalGrid grid = RenderTerminalCells(run.shown, nullptr, charset ? MosaicSymbols::Blanks : MosaicSymbols::BlocksAndQuadrants);
    int rowsDiffering = 0;
    for (int row = 0; row < kTextRows; ++row) {
        std::string expected;
        for (int column = 0; column < kTextColumns; ++column) {
            const char32_t glyph = CellAt(grid, column, row).glyph;
            if (utf8)
                AppendUtf8(expected, glyph);
            else
                expected += ShownByEightBitTerminal(*charset, glyph);
        }
        if (screen.RowText(row) != expected && ++rowsDiffering <= 3)
            ADD_FAILURE() << "row " << row + 1 << " shows\n  " << screen.RowText(row) << "\ninstead of\n  " << expected;
    }
    EXPECT_EQ(rowsDiffering, 0);
    EXPECT_FALSE(screen.AlternateScreenUsed());
    EXPECT_TRUE(screen.Titles().empty());
    EXPECT_EQ(screen.ScrolledLines(), 0);

    if (!utf8) {
        const auto c1 = std::find_if(run.bytes.begin(), run.bytes.end(), [](char byte) {
            return static_cast<unsigned char>(byte) >= 0x80 && static_cast<unsigned char>(byte) <= 0x9F;
        });
        EXPECT_EQ(c1, run.bytes.end()) << "a C1 control at " << c1 - run.bytes.begin();
    }
    TerminalProbe probe(utf8);
    probe.Feed(run.bytes);
    // The cursor is hidden on the graphics screens, by the front end itself.
    std::vector<VTermProp> properties = probe.PropertiesSet();
    std::erase(properties, VTERM_PROP_CURSORVISIBLE);
    EXPECT_TRUE(properties.empty()) << "first property set: " << properties.front();
    EXPECT_EQ(probe.SentBack(), "") << "the terminal answered";
    EXPECT_EQ(probe.KeyModes(), "\x1b[A") << "cursor key or paste mode changed";
}

DayRecord RecordDated(std::string_view date) {
    DayRecord record{};
    record.dateLength = static_cast<std::uint8_t>(date.size());
    std::memcpy(record.dateCharacters.data(), date.data(), std::min(date.size(), DayRecord::kDateCapacity));
    return record;
}

// The record screen's value columns (0-based) for the date and the three
// texts, each on its own row.
struct ValueField {
    int column;
    int row;
};
constexpr ValueField kDateField{10, 3};
constexpr ValueField kBbsNameField{43, 14};
constexpr ValueField kSysopField{43, 15};
constexpr ValueField kPathField{43, 16};

void ExpectValueCells(const PcDisplay& display, ValueField field, std::string_view value) {
    for (std::size_t i = 0; i < value.size(); ++i)
        EXPECT_EQ(display.Cell(field.column + static_cast<int>(i), field.row).character,
                  static_cast<std::uint8_t>(value[i]))
            << "row " << field.row + 1 << ", byte " << i;
}

// The record screen with these values, on the terminal.
struct RecordValues {
    std::string date, bbsName, sysopName, dataPath;
};

TerminalRun RecordScreenOnTerminal(const RecordValues& values, const TerminalEnvironment& environment = XtermIn("UTF-8")) {
    ReaderConfig config;
    config.bbsName.Assign(values.bbsName);
    config.sysopName.Assign(values.sysopName);
    config.dataPath.Assign(values.dataPath);
    config.dayCount = 5;
    const TerminalRun run = RunOnTerminal([&](PcPlatform& platform) {
        DrawRecordScreen(platform.console, RecordDated(values.date), config);
        platform.console.Present();
    }, environment);
    // The bytes themselves are on the screen, so the glyphs checked next
    // are theirs.
    ExpectValueCells(run.shown, kDateField, values.date);
    ExpectValueCells(run.shown, kBbsNameField, values.bbsName);
    ExpectValueCells(run.shown, kSysopField, values.sysopName);
    ExpectValueCells(run.shown, kPathField, values.dataPath);
    return run;
}

TEST(EscapeInjection, EveryByteOfTheFilesShowsAsItsGlyph) {
    // 256 bytes in pieces that fit their rows: 8 for the date, 32 per text.
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    for (std::size_t start = 0; start < everyByte.size(); start += 104) {
        SCOPED_TRACE("bytes from " + std::to_string(start));
        const std::string pieces = everyByte.substr(start, 104) + std::string(104, 'x');
        ExpectShownAndHarmless(RecordScreenOnTerminal(
            {pieces.substr(0, 8), pieces.substr(8, 32), pieces.substr(40, 32), pieces.substr(72, 32)}));
    }
}

TEST(EscapeInjection, InAnEightBitCharsetEveryByteShowsAsItselfOrItsLookAlike) {
    // An 8-bit terminal takes 0x80-0x9F as C1 controls (0x9B is CSI), so
    // the UTF-8 of a glyph like CP437 0xBE (E2 95 9B) would act on it.
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    for (const char* codeset : {"ANSI_X3.4-1968", "ISO-8859-1", "KOI8-R"}) {
        const OutputCharset charset = OutputCharset::ForCodeset(codeset);
        for (std::size_t start = 0; start < everyByte.size(); start += 104) {
            SCOPED_TRACE(std::string(codeset) + ", bytes from " + std::to_string(start));
            const std::string pieces = everyByte.substr(start, 104) + std::string(104, 'x');
            ExpectShownAndHarmless(RecordScreenOnTerminal({pieces.substr(0, 8), pieces.substr(8, 32),
                                                           pieces.substr(40, 32), pieces.substr(72, 32)},
                                                          XtermIn(codeset)),
                                   &charset);
        }
    }
}

TEST(EscapeInjection, SequencesThatOnceHarmedTerminalsChangeNothing) {
    for (const std::string& sequence : kHostileSequences) {
        SCOPED_TRACE(::testing::PrintToString(sequence));
        ExpectShownAndHarmless(RecordScreenOnTerminal({sequence.substr(0, 8), sequence, sequence, sequence}));
    }
}

// The chart shows its dates as text over the graphics mosaic.
TEST(EscapeInjection, ChartDatesShowAsGlyphs) {
    DayTable table{};
    for (int day = 1; day <= kDayTableDays; ++day) {
        const std::string& sequence = kHostileSequences[static_cast<std::size_t>(day) % kHostileSequences.size()];
        table.Day(day) = RecordDated(sequence.substr(0, 8));
    }
    const TerminalRun run = RunOnTerminal([&](PcPlatform& platform) {
        ShowActivityChart(platform, GraphicsSelection{}, table, 1, kDayTableDays);
    });
    ASSERT_EQ(run.shown.mode, DisplayMode::Graphics) << "the chart's picture was not the last one shown";
    ExpectShownAndHarmless(run);

    // And in ASCII, with the mosaic in blanks.
    const TerminalRun ascii = RunOnTerminal(
        [&](PcPlatform& platform) { ShowActivityChart(platform, GraphicsSelection{}, table, 1, kDayTableDays); },
        XtermIn("ANSI_X3.4-1968"));
    const OutputCharset charset = OutputCharset::Ascii();
    ExpectShownAndHarmless(ascii, &charset);
    EXPECT_EQ(std::count_if(ascii.bytes.begin(), ascii.bytes.end(), [](char byte) { return byte & 0x80; }), 0);
}

// The line in words after a file failure names the file and the board's
// folder, which can hold any byte: none reaches the terminal as itself.
TEST(EscapeInjection, AFailuresWordsOnStandardErrorAreTerminalSafe) {
    std::string every;
    for (int byte = 1; byte < 256; ++byte) every += static_cast<char>(byte);
    for (const std::string& name : std::vector<std::string>{every, kHostileSequences[0], "it's \\x41"}) {
        const std::string line = FailureLine("duvoread", "the day table /b/" + name + "/DUVO.DAT cannot be opened");
        for (const char c : line) {
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(static_cast<unsigned char>(c));
        }
        EXPECT_TRUE(line.starts_with("duvoread: the day table /b/")) << line;
    }
    EXPECT_NE(FailureLine("duvoread", "the day table /b/\x1b[2J cannot be opened").find("/b/\\x1B[2J"), std::string::npos);
    // A backslash is escaped too, so "\x41" in a name is not taken for an escape.
    EXPECT_NE(FailureLine("duvoread", "the day table /b/it's \\x41").find("/b/it's \\x5Cx41"), std::string::npos);
}

}  // namespace
}  // namespace duvo
