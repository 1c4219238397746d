#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <cstring>

#include "core/reader_config.h"
#include "platform/cp437.h"
#include "platform/headless/headless_front_end.h"
#include "platform/pc_display.h"
#include "platform/pc_platform.h"
#include "platform/terminal/cells/cell_renderer.h"
#include "platform/terminal/display_cells.h"
#include "screens/record_screen.h"
#include "tests/support/vterm_screen.h"

namespace duvo {
namespace {

using test::VtermScreen;

// Every byte 0-255 appears as a character (7 is prime to 256), every
// foreground on several backgrounds, and no two neighbours share a colour.
PcDisplay Sweep() {
    PcDisplay display;
    for (std::size_t i = 0; i < display.cells.size(); ++i) {
        display.cells[i].character = static_cast<std::uint8_t>(i * 7 + 3);
        display.cells[i].attribute = MakeAttribute(static_cast<int>(i % 16), static_cast<int>((i / 16 + i) % 8));
    }
    display.cursorColumn = 12;
    display.cursorRow = 7;
    return display;
}

std::string Render(CellRenderer& renderer, const PcDisplay& display) {
    return renderer.Render(RenderTerminalCells(display), display.cursorColumn, display.cursorRow);
}

// The profiles a terminal may get: xterm's (bce and REP), one without
// bce, 24-bit colour, and the Linux console's.
std::vector<std::pair<const char*, RenderProfile>> Profiles() {
    RenderProfile xterm;
    xterm.repeat = true;
    RenderProfile noBce;
    noBce.backColourErase = false;
    RenderProfile trueColour = xterm;
    trueColour.colours = ColourMode::TrueColour;
    RenderProfile console;
    console.charset = OutputCharset::LinuxConsole();
    console.colours = ColourMode::LinuxConsole;
    RenderProfile rawTty = xterm;
    rawTty.bareLineFeed = true;
    rawTty.wrapsAtLastColumn = true;
    return {{"plain", RenderProfile{}}, {"xterm", xterm},   {"no bce", noBce}, {"24-bit", trueColour},
            {"Linux console", console}, {"xterm, bare LF", rawTty}};
}

// What the terminal shows, compared cell by cell with the display's text
// screen in the profile's charset and colours; the first few differences
// are reported. A blank shows only its background, so its foreground is
// whatever the painter found cheapest. On the Linux console blink is the
// bright background.
void ExpectShows(const VtermScreen& screen, const PcDisplay& display, const RenderProfile& profile = {}) {
    int differences = 0;
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const TextCell& cell = display.Cell(column, row);
            const char32_t glyph = kCp437ToUnicode[cell.character];
            std::string wanted, shown;
            profile.charset.Append(wanted, glyph);
            AppendUtf8(shown, screen.Character(column, row));
            int background = screen.Background(column, row);
            if (profile.colours == ColourMode::LinuxConsole && screen.Blink(column, row) && background >= 0)
                background += 8;
            const bool same = shown == wanted &&
                              (glyph == U' ' || screen.Foreground(column, row) == ForegroundOf(cell.attribute)) &&
                              background == BackgroundOf(cell.attribute);
            if (!same && ++differences <= 5) {
                ADD_FAILURE() << "cell (" << column << ", " << row << ") byte " << int(cell.character) << ": shows U+"
                              << std::hex << int(screen.Character(column, row)) << std::dec << " fg "
                              << screen.Foreground(column, row) << " bg " << screen.Background(column, row)
                              << ", wanted fg " << ForegroundOf(cell.attribute) << " bg "
                              << BackgroundOf(cell.attribute);
            }
        }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(screen.CursorColumn(), display.cursorColumn);
    EXPECT_EQ(screen.CursorRow(), display.cursorRow);
}

// Empty if the bytes are only the renderer's own sequences (CSI with numeric
// parameters ending in H, A, B, C, D, m, J, X or b; CR, BS, and LF after CR
// or LF) and UTF-8 text free of C0 and C1 controls; otherwise where the
// first stray byte is.
std::string StrayControl(std::string_view bytes, bool bareLineFeed = false) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        if (byte == 0x1B) {
            std::size_t end = i + 1;
            if (end >= bytes.size() || bytes[end] != '[') return "Esc without [ at " + std::to_string(i);
            ++end;
            while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
            if (end >= bytes.size() || std::string_view("HABCDmJXb").find(bytes[end]) == std::string_view::npos)
                return "unexpected sequence at " + std::to_string(i);
            i = end + 1;
        } else if (byte == '\r' || byte == '\b' || (byte == '\n' && (bareLineFeed || (i > 0 && (bytes[i - 1] == '\r' || bytes[i - 1] == '\n'))))) {
            ++i;
        } else if (byte < 0x20 || byte == 0x7F) {
            return "control byte " + std::to_string(byte) + " at " + std::to_string(i);
        } else if (byte < 0x80) {
            ++i;
        } else {
            const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
            if (length == 0 || i + static_cast<std::size_t>(length) > bytes.size())
                return "bad UTF-8 at " + std::to_string(i);
            char32_t codePoint = byte & (0x7F >> length);
            for (int k = 1; k < length; ++k) codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
            if (codePoint >= 0x80 && codePoint <= 0x9F) return "C1 control at " + std::to_string(i);
            i += static_cast<std::size_t>(length);
        }
    }
    return {};
}

// A terminal that already shows something in colours of its own.
void FillWithJunk(VtermScreen& screen) {
    screen.Feed("\x1b[45;93m");
    for (int i = 0; i < kTextColumns * kTextRows - 1; ++i) screen.Feed("Z");
    screen.Feed("\x1b[H");
}

TEST(TerminalRenderer, FirstFramePaintsEveryCellWithExplicitColours) {
    for (const auto& [name, profile] : Profiles()) {
        SCOPED_TRACE(name);
        VtermScreen screen;
        FillWithJunk(screen);
        const int scrolledBefore = screen.ScrolledLines();
        CellRenderer renderer(profile);
        const PcDisplay display = Sweep();
        const std::string bytes = Render(renderer, display);

        screen.Feed(bytes);
        ExpectShows(screen, display, profile);
        EXPECT_EQ(StrayControl(bytes), "");
        EXPECT_FALSE(screen.AlternateScreenUsed());
        EXPECT_TRUE(screen.Titles().empty());
        EXPECT_EQ(screen.ScrolledLines(), scrolledBefore) << "writing the last cell must not scroll";
    }
}

TEST(TerminalRenderer, ColoursFollowTheProfile) {
    // Brown on light grey, then white on bright blue.
    TerminalGrid grid;
    CellAt(grid, 0, 0) = TerminalCell{U'B', 6, 7};
    CellAt(grid, 1, 0) = TerminalCell{U'W', 15, 9};
    const std::pair<ColourMode, const char*> cases[] = {
        {ColourMode::Ansi16, "\x1b[33;47mB\x1b[97;104mW"},
        {ColourMode::TrueColour, "\x1b[38;2;170;85;0;48;2;170;170;170mB\x1b[38;2;255;255;255;48;2;85;85;255mW"},
        // console_codes(4): 100-107 are not bright there; blink is.
        {ColourMode::LinuxConsole, "\x1b[33;47mB\x1b[97;5;44mW"},
    };
    for (const auto& [mode, expected] : cases) {
        RenderProfile profile;
        profile.colours = mode;
        CellRenderer renderer(profile);
        const std::string bytes = renderer.Render(grid, 2, 0);
        EXPECT_NE(bytes.find(expected), std::string::npos) << ::testing::PrintToString(bytes);
    }
    // Back to a dark background on the console ends the blink.
    RenderProfile console;
    console.colours = ColourMode::LinuxConsole;
    CellRenderer renderer(console);
    CellAt(grid, 2, 0) = TerminalCell{U'D', 15, 1};
    EXPECT_NE(renderer.Render(grid, 3, 0).find("W\x1b[25;44mD"), std::string::npos);
}

TEST(TerminalRenderer, LaterFramesSendOnlyWhatChanged) {
    VtermScreen screen;
    CellRenderer renderer;
    PcDisplay display = Sweep();
    screen.Feed(Render(renderer, display));

    EXPECT_EQ(Render(renderer, display), "") << "an identical frame sends nothing";

    display.cursorColumn = 9;
    display.cursorRow = 4;
    EXPECT_EQ(Render(renderer, display), "\x1b[5;10H") << "only the cursor moved";

    display.Cell(0, 0).character = 'A';                   // a new character
    display.Cell(79, 10).attribute = MakeAttribute(14, 1);  // new colours only, in the last column
    display.Cell(79, 24) = TextCell{0xC9, MakeAttribute(9, 6)};  // the very last cell
    display.cursorColumn = 0;
    display.cursorRow = 24;
    const std::string bytes = Render(renderer, display);
    // Three cells, each a CUP, an SGR and a glyph, and the final CUP; a row
    // repainted by mistake would be at least 80 bytes.
    EXPECT_LE(bytes.size(), 64u) << bytes;
    screen.Feed(bytes);
    ExpectShows(screen, display);
    EXPECT_EQ(screen.ScrolledLines(), 0);
}

TEST(TerminalRenderer, ChangesOfEveryShapeEndUpOnScreen) {
    struct Case {
        const char* name;
        void (*prepare)(PcDisplay&);  // applied to the first frame
        void (*change)(PcDisplay&);   // what the second frame changes
    };
    const auto uniformRow = [](PcDisplay& d) {
        for (int c = 0; c < 80; ++c) d.Cell(c, 5) = TextCell{'.', MakeAttribute(7, 0)};
    };
    const Case cases[] = {
        {"an adjacent run", nullptr,
         [](PcDisplay& d) {
             for (int c = 10; c < 20; ++c) d.Cell(c, 3).character = 'r';
         }},
        {"cells one and two apart, same colours between", uniformRow,
         [](PcDisplay& d) {
             for (int c : {0, 2, 4, 7, 10, 13, 78}) d.Cell(c, 5).character = 'o';
         }},
        {"cells apart, other colours between", nullptr,
         [](PcDisplay& d) {
             for (int c = 1; c < 80; c += 3) d.Cell(c, 6).character = '#';
         }},
        {"end of one row and start of the next", nullptr,
         [](PcDisplay& d) {
             d.Cell(79, 8).character = 'e';
             d.Cell(0, 9).character = 's';
         }},
        {"the last cell, cursor staying there", nullptr,
         [](PcDisplay& d) {
             d.Cell(79, 24).character = 'L';
             d.cursorColumn = 79;
             d.cursorRow = 24;
         }},
        {"a little left on the next rows, then the cursor far up", nullptr,
         [](PcDisplay& d) {
             d.Cell(5, 10).character = 'a';
             d.Cell(3, 11).character = 'b';
             d.Cell(0, 13).character = 'c';
             d.Cell(70, 13).character = 'd';
             d.cursorColumn = 2;
             d.cursorRow = 2;
         }},
        {"a run of one glyph up to the last column", nullptr,
         [](PcDisplay& d) {
             for (int c = 30; c < 80; ++c) d.Cell(c, 12) = TextCell{0xCD, MakeAttribute(14, 1)};
         }},
        {"blanks in another background mid-row", nullptr,
         [](PcDisplay& d) {
             for (int c = 10; c < 50; ++c) d.Cell(c, 14) = TextCell{' ', MakeAttribute(c % 16, 1)};
         }},
        {"blanks up to the column before the last, then a glyph there", nullptr,
         [](PcDisplay& d) {
             for (int c = 20; c < 79; ++c) d.Cell(c, 15) = TextCell{' ', MakeAttribute(7, 2)};
             d.Cell(79, 15) = TextCell{'|', MakeAttribute(15, 2)};
             for (int c = 0; c < 79; ++c) d.Cell(c, 16) = TextCell{0xDB, MakeAttribute(12, 0)};
             d.Cell(79, 16) = TextCell{'|', MakeAttribute(15, 0)};
         }},
        {"every cell", nullptr,
         [](PcDisplay& d) {
             for (TextCell& cell : d.cells) cell = TextCell{0xB1, MakeAttribute(15, 4)};
         }},
    };
    for (const auto& [name, profile] : Profiles()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.name);
            VtermScreen screen;
            CellRenderer renderer(profile);
            PcDisplay display = Sweep();
            if (c.prepare) c.prepare(display);
            screen.Feed(Render(renderer, display));
            c.change(display);
            const std::string bytes = Render(renderer, display);
            EXPECT_EQ(StrayControl(bytes, profile.bareLineFeed), "");
            screen.Feed(bytes);
            ExpectShows(screen, display, profile);
            EXPECT_EQ(screen.ScrolledLines(), 0);
        }
    }
}

TEST(TerminalRenderer, ARunOfBlanksIsOneBlankAndRepWhereTheTerminalHasIt) {
    // 40 blue blanks between two glyphs: ECH and CUF over them cost 11
    // bytes, one blank and REP 6; without REP, ECH and CUF.
    TerminalGrid grid;
    for (int c = 11; c < 51; ++c) CellAt(grid, c, 3) = TerminalCell{U' ', static_cast<std::uint8_t>(c % 16), 1};
    CellAt(grid, 10, 3) = CellAt(grid, 51, 3) = TerminalCell{U'#', 15, 1};
    RenderProfile xterm;
    xterm.repeat = true;
    const std::pair<RenderProfile, const char*> cases[] = {{xterm, "# \x1b[39b#"}, {RenderProfile{}, "#\x1b[40X\x1b[40C#"}};
    for (const auto& [profile, expected] : cases) {
        CellRenderer renderer(profile);
        const std::string bytes = renderer.Render(grid, 0, 0);
        EXPECT_NE(bytes.find(expected), std::string::npos) << ::testing::PrintToString(bytes);
        VtermScreen screen;
        screen.Feed(bytes);
        EXPECT_EQ(screen.RowText(3).substr(10, 42), "#" + std::string(40, ' ') + "#");
        EXPECT_EQ(screen.Background(30, 3), 1);
    }
}

TEST(TerminalRenderer, ATerminalOfEightyColumnsIsWrittenThroughItsLastColumn) {
    // Row 3 ends in x, row 4 starts with y in the same colours, so the
    // wrap takes the cursor there; row 5 starts in another colour, whose
    // SGR would cancel the wait in libvterm, so it gets a move.
    TerminalGrid grid;
    for (int c = 0; c < kTextColumns; ++c) {
        CellAt(grid, c, 3) = TerminalCell{c % 2 ? U'x' : U'X', 14, 1};
        CellAt(grid, c, 4) = TerminalCell{c % 2 ? U'y' : U'Y', 14, 1};
        CellAt(grid, c, 5) = TerminalCell{c % 2 ? U'z' : U'Z', 15, 1};
    }
    for (const bool wraps : {false, true}) {
        SCOPED_TRACE(wraps);
        RenderProfile profile;
        profile.wrapsAtLastColumn = wraps;
        CellRenderer renderer(profile);
        const std::string bytes = renderer.Render(grid, 0, 0);
        EXPECT_EQ(bytes.find("xYy") != std::string::npos, wraps) << ::testing::PrintToString(bytes);
        EXPECT_EQ(bytes.find("yZz"), std::string::npos);
        VtermScreen screen;
        screen.Feed(bytes);
        EXPECT_EQ(screen.RowText(3).substr(0, 4) + screen.RowText(3).substr(78, 2), "XxXxXx");
        EXPECT_EQ(screen.RowText(4).substr(0, 4) + screen.RowText(4).substr(78, 2), "YyYyYy");
        EXPECT_EQ(screen.RowText(5).substr(0, 4) + screen.RowText(5).substr(78, 2), "ZzZzZz");
        EXPECT_EQ(screen.ScrolledLines(), 0);
    }
}

TEST(TerminalRenderer, InvalidateClearsAndPaintsEverythingAgain) {
    VtermScreen screen;
    CellRenderer renderer;
    const PcDisplay display = Sweep();
    screen.Feed(Render(renderer, display));
    FillWithJunk(screen);
    renderer.Invalidate();
    screen.Feed(Render(renderer, display));
    ExpectShows(screen, display);
}

// A screen all in one background but for a line of text on black.
PcDisplay OneBackground(int background) {
    PcDisplay display;
    for (TextCell& cell : display.cells) cell = TextCell{' ', MakeAttribute(7, background)};
    const std::string_view text = "DUVO Reader";
    for (std::size_t i = 0; i < text.size(); ++i)
        display.Cell(static_cast<int>(i) + 3, 2) = TextCell{static_cast<std::uint8_t>(text[i]), MakeAttribute(14, 0)};
    display.cursorColumn = 5;
    display.cursorRow = 20;
    return display;
}

TEST(TerminalRenderer, AClearIsInTheBackgroundThatLeavesLeastToPaint) {
    // A blue screen first, then a bright cyan one over it (bright: blink on
    // the Linux console), then the sweep, whose backgrounds are mixed: with
    // bce each of the first two goes as a clear in its own colour and a few
    // cells, where black would leave 1989 blanks to paint.
    const PcDisplay blue = OneBackground(1), cyan = OneBackground(11), sweep = Sweep();
    for (const auto& [name, profile] : Profiles()) {
        SCOPED_TRACE(name);
        VtermScreen screen;
        FillWithJunk(screen);
        CellRenderer renderer(profile);
        for (const PcDisplay* display : {&blue, &cyan, &sweep, &blue}) {
            const std::string bytes = Render(renderer, *display);
            screen.Feed(bytes);
            ExpectShows(screen, *display, profile);
            EXPECT_EQ(StrayControl(bytes), "");
            if (profile.backColourErase && display != &sweep) {
                EXPECT_LT(bytes.size(), 80u) << ::testing::PrintToString(bytes);
                EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
            }
        }
    }
}

TEST(TerminalRenderer, ControlGlyphsInCellsAreNeverSent) {
    TerminalGrid grid;
    const char32_t hostile[] = {0x1B, 0x07, 0x0A, 0x7F, 0x9B, 0xD800, 0x110000};
    for (std::size_t i = 0; i < std::size(hostile); ++i) grid[i].glyph = hostile[i];
    CellRenderer renderer;
    const std::string bytes = renderer.Render(grid, 0, 1);
    EXPECT_EQ(StrayControl(bytes), "");
    VtermScreen screen;
    screen.Feed(bytes);
    EXPECT_EQ(screen.RowText(0).substr(0, 8), "??????? ");
    EXPECT_EQ(screen.CursorRow(), 1);
}

TEST(TerminalRenderer, GraphicsShowsAsMosaicAndTextComesBackWhole) {
    VtermScreen screen;
    CellRenderer renderer;
    PcDisplay display = Sweep();
    screen.Feed(Render(renderer, display));

    display.mode = DisplayMode::Graphics;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) display.Pixel(x, y) = 12;
    display.drawnTexts.push_back(DrawnText{16, 8, 1, 4, 30, "Hi"});      // colour 30 shows as 14
    display.drawnTexts.push_back(DrawnText{78 * 8, 40, 0, 1, 15, "ABC"});  // cut off at the edge
    screen.Feed(Render(renderer, display));

    // A solid cell shows its colour whole, as a blank or as a full block.
    const auto showsSolid = [&](int column, int row, int colour) {
        const char32_t glyph = screen.Character(column, row);
        return (glyph == U' ' && screen.Background(column, row) == colour) ||
               (glyph == U'\u2588' && screen.Foreground(column, row) == colour);
    };
    EXPECT_TRUE(showsSolid(0, 0, 12));
    EXPECT_TRUE(showsSolid(1, 0, 0));
    EXPECT_TRUE(showsSolid(79, 24, 0));
    const struct {
        int column, row;
        char32_t glyph;
        int foreground;
    } texts[] = {{2, 1, U'H', 14}, {3, 1, U'i', 14}, {78, 5, U'A', 15}, {79, 5, U'B', 15}};
    for (const auto& t : texts) {
        EXPECT_EQ(screen.Character(t.column, t.row), t.glyph) << t.column << "," << t.row;
        EXPECT_EQ(screen.Foreground(t.column, t.row), t.foreground) << t.column << "," << t.row;
    }

    display.mode = DisplayMode::Text;
    screen.Feed(Render(renderer, display));
    ExpectShows(screen, display);
}

// The record screen of a board for day `day`, every value of it different
// from the other day's.
PcDisplay RecordScreenOf(int day) {
    ReaderConfig config;
    config.bbsName.Assign("The Lighthouse BBS");
    config.sysopName.Assign("Ansel Marrow");
    config.dataPath.Assign("C:\\DUVO\\DATA");
    config.dayCount = 25;
    DayRecord record{};
    const std::string date = "03/0" + std::to_string(day) + "/94";
    record.dateLength = static_cast<std::uint8_t>(date.size());
    std::memcpy(record.dateCharacters.data(), date.data(), date.size());
    // The record is packed: its fields are set one by one, never through a
    // pointer.
    int next = day * 37;
    const auto value = [&] { return static_cast<std::int16_t>(next += 11); };
    record.users300 = value();
    record.users1200 = value();
    record.users2400 = value();
    record.users9600 = value();
    record.usersOther = value();
    record.percentActivity = value();
    record.totalCalls = value();
    record.newUsers = value();
    record.publicPosts = value();
    record.privatePosts = value();
    record.sysopNotes = value();
    record.uploads = value();
    record.downloads = value();
    record.kbUploaded = day * 1201;
    record.kbDownloaded = day * 3407;
    HeadlessFrontEnd frontEnd;
    PcPlatform platform{frontEnd};
    DrawRecordScreen(platform.console, record, config);
    platform.console.Present();
    return frontEnd.Frames().back();
}

TEST(TerminalRenderer, RecordScreenAndDayStepKeepTheirByteCounts) {
    // The painter's figures: a change that sends more (a move, a colour or a
    // blank run no longer erased) shows here before it reaches a slow link.
    struct Case {
        const char* name;
        ColourMode colours;
        bool bareLineFeed;
        std::size_t firstScreen_bytes;
        std::size_t dayStep_bytes;
    };
    const Case cases[] = {
        {"16 colours", ColourMode::Ansi16, false, 985, 153},
        {"24-bit", ColourMode::TrueColour, false, 1606, 176},
        {"16 colours, bare LF, 80 columns", ColourMode::Ansi16, true, 983, 141},
        {"24-bit, bare LF, 80 columns", ColourMode::TrueColour, true, 1604, 164},
    };
    const PcDisplay first = RecordScreenOf(1), second = RecordScreenOf(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderProfile profile;
        profile.colours = c.colours;
        profile.repeat = true;
        profile.bareLineFeed = profile.wrapsAtLastColumn = c.bareLineFeed;
        CellRenderer renderer(profile);
        VtermScreen screen;
        const std::string firstBytes = Render(renderer, first);
        screen.Feed(firstBytes);
        ExpectShows(screen, first, profile);
        const std::string stepBytes = Render(renderer, second);
        screen.Feed(stepBytes);
        ExpectShows(screen, second, profile);
        EXPECT_EQ(firstBytes.size(), c.firstScreen_bytes);
        EXPECT_EQ(stepBytes.size(), c.dayStep_bytes) << ::testing::PrintToString(stepBytes);
    }
}

}  // namespace
}  // namespace duvo
