// The graphics screens as a cell mosaic, read back from a real terminal
// emulator (libvterm): every text must read as characters.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <climits>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/fonts/default_font.h"
#include "platform/headless/headless_front_end.h"
#include "platform/pc_platform.h"
#include "platform/program_halt.h"
#include "platform/terminal/cells/cell_renderer.h"
#include "platform/terminal/display_cells.h"
#include "platform/terminal/mosaic/cell_shapes.h"
#include "platform/terminal/mosaic/console_characters.h"
#include "platform/terminal/mosaic/mosaic.h"
#include "platform/terminal/mosaic/mosaic_search.h"
#include "platform/terminal/mosaic/mosaic_texts.h"
#include "platform/terminal/session/terminal_environment.h"
#include "screens/activity_chart.h"
#include "screens/chart_values.h"
#include "screens/record_screen.h"
#include "screens/title_screen.h"
#include "tests/support/screen_frames.h"
#include "tests/support/vterm_screen.h"

namespace duvo {
namespace {

using test::VtermScreen;

// The ten bars carry activities of every height up to 100 %, whose bar
// reaches up to just below the value texts.
DayTable ChartTable() { return test::ChartTable({455, 1000, 120, 0, 999, 10, 700, 333, 50, 868}); }

std::vector<PcDisplay> ChartFrames(std::string_view typed, const DayTable& table = ChartTable()) {
    return test::ChartFrames(typed, table);
}
using test::TitleFrames;

// The terminal after painting `display` (shown first as `first`).
void Paint(VtermScreen& screen, const PcDisplay& display, const PcDisplay* first = nullptr) {
    CellRenderer renderer;
    const TerminalGrid cells =
        RenderTerminalCells(display, first ? &first->frame : nullptr, MosaicSymbols::BlocksAndQuadrants);
    screen.Feed(renderer.Render(cells, display.cursorColumn, display.cursorRow));
}

// Where `text` shows on the screen in `colour`, as (column, row), or (-1, -1).
std::pair<int, int> Find(const VtermScreen& screen, std::string_view text, int colour, int rows = kTextRows) {
    for (int row = 0; row < rows; ++row) {
        const std::string line = screen.RowText(row);
        // The texts are ASCII, and so is every cell before them here only if
        // the row is; count columns by code points.
        for (std::size_t at = line.find(text); at != std::string::npos; at = line.find(text, at + 1)) {
            int column = 0;
            for (std::size_t i = 0; i < at; ++i) column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
            bool coloured = true;
            for (int k = 0; k < static_cast<int>(text.size()); ++k)
                coloured = coloured &&
                           (text[static_cast<std::size_t>(k)] == ' ' || screen.Foreground(column + k, row) == colour);
            if (coloured) return {column, row};
        }
    }
    return {-1, -1};
}

// The colours a cell shows: its background only for a blank, its
// foreground only for a full block, both otherwise.
std::set<int> ShownColours(const VtermScreen& screen, int column, int row) {
    const char32_t glyph = screen.Character(column, row);
    if (glyph == U' ') return {screen.Background(column, row)};
    if (glyph == U'\u2588') return {screen.Foreground(column, row)};
    return {screen.Foreground(column, row), screen.Background(column, row)};
}

TEST(TerminalMosaic, ChartShowsEveryTextAsCharactersAndBarsInRedOrMagenta) {
    const std::vector<PcDisplay> frames = ChartFrames("\n");
    ASSERT_EQ(frames.size(), 1u);
    VtermScreen screen;
    Paint(screen, frames[0]);

    const DayTable table = ChartTable();
    std::vector<std::pair<std::string, int>> texts = {
        {"DUVO Reader!  Version 2.0", 14}, {kRecordCopyrightLine, 14}, {"[Enter] Exits", 14}};
    for (int day = 1; day <= kChartBars; ++day) {
        texts.emplace_back(std::string(table.Day(day).Date()), 6);
        texts.emplace_back(ActivityValueText(table.Day(day).percentActivity), 5);
    }
    for (const auto& [text, colour] : texts) EXPECT_NE(Find(screen, text, colour).first, -1) << text;
    // The header stays on its band, the values on their row.
    EXPECT_EQ(Find(screen, "DUVO Reader!  Version 2.0", 14), std::pair(0, 0));
    EXPECT_EQ(Find(screen, "45.5", 5), std::pair(1, 4));
    EXPECT_EQ(Find(screen, "[Enter] Exits", 14), std::pair(0, 23));
    // Dates are wider than their 50-pixel slots: every other one moves to
    // the nearest free row, above the red frame line.
    EXPECT_EQ(Find(screen, "03/01/93", 6), std::pair(1, 3));
    EXPECT_EQ(Find(screen, "03/02/93", 6), std::pair(8, 2));

    // Cells wholly inside a bar (x + 11 to x + 39, above row 196) and clear
    // of "[Enter] Exits" show only the bar's red pattern or its magenta
    // outline.
    for (int bar = 0; bar < kChartBars; ++bar) {
        const int top_px = 197 - ActivityBarHeight_px(table.Day(bar + 1).percentActivity);
        int inside = 0;
        for (int row = (top_px + 7) / 8; row < 184 / 8; ++row) {
            for (int column = (50 * bar + 11 + 7) / 8; column < (50 * bar + 40) / 8; ++column) {
                ++inside;
                for (int colour : ShownColours(screen, column, row))
                    EXPECT_TRUE(colour == 4 || colour == 5)
                        << "bar " << bar + 1 << " cell " << column << "," << row << " shows colour " << colour;
            }
        }
        if (top_px < 170) {
            EXPECT_GT(inside, 0) << "bar " << bar + 1;
        }
    }
}

// Ctrl-Break on the chart writes ^C and a line end on its last row, which
// scrolls the graphics screen up one row: its texts must go up with their
// pixels, and the header's first line, now partly off the top, must not
// stay behind as characters over the pixels that took its place.
TEST(TerminalMosaic, CtrlBreakScrollsTheChartsTextsWithItsPixels) {
    const DayTable table = ChartTable();
    HeadlessFrontEnd frontEnd;
    PcPlatform platform{frontEnd};
    RegisterGraphicsResources(platform.graphics, platform.console);
    platform.console.MoveCursor(1, 25);
    platform.console.SetTextColor(14);
    EXPECT_THROW(ShowActivityChart(platform, GraphicsSelection{}, table, 1, 10), ProgramHalt);
    const PcDisplay& scrolled = frontEnd.Frames().back();
    VtermScreen before, after;
    Paint(before, ChartFrames("\n").front());
    Paint(after, scrolled);

    EXPECT_EQ(Find(after, kRecordCopyrightLine, 14), std::pair(0, 0));
    EXPECT_EQ(Find(after, "DUVO Reader!", 14), std::pair(-1, -1));
    for (int day = 1; day <= kChartBars; ++day) {
        for (const auto& [text, colour] : {std::pair{std::string(table.Day(day).Date()), 6},
                                           std::pair{ActivityValueText(table.Day(day).percentActivity), 5}}) {
            const auto [column, row] = Find(before, text, colour);
            EXPECT_EQ(Find(after, text, colour), std::pair(column, row - 1)) << text;
        }
    }
}

TEST(TerminalMosaic, TitleShowsItsLinesAsCharactersInAClearPanel) {
    const std::vector<PcDisplay> frames = TitleFrames("\n");
    VtermScreen screen;
    Paint(screen, frames[0]);
    EXPECT_EQ(Find(screen, "Duvo Reader!  Version 2.0", 3), std::pair(17, 7));
    EXPECT_EQ(Find(screen, "Written by Ansel Marrow", 11), std::pair(17, 9));
    EXPECT_EQ(Find(screen, "A Duvo Software production", 9), std::pair(17, 12));
    EXPECT_EQ(Find(screen, "Hit [Enter]", 14), std::pair(0, 23));
    // The strokes of the lines leave no blocks behind in the black panel:
    // between and round the lines it is blank and black.
    for (int row = 7; row <= 17; ++row) {
        if (row == 7 || row == 9 || row == 12) continue;
        for (int column = 7; column <= 72; ++column) {
            EXPECT_EQ(screen.Character(column, row), U' ') << column << "," << row;
            EXPECT_EQ(ShownColours(screen, column, row), std::set<int>{0}) << column << "," << row;
        }
    }
}

TEST(TerminalMosaic, EchoShowsAsCharactersAndATextItWouldCoverMoves) {
    const std::vector<PcDisplay> frames = ChartFrames("ab\n");
    ASSERT_EQ(frames.size(), 3u);
    VtermScreen screen;
    Paint(screen, frames[2], &frames[0]);
    EXPECT_EQ(screen.RowText(24).substr(0, 2), "ab");
    EXPECT_EQ(screen.Foreground(0, 24), 14);
    EXPECT_EQ(Find(screen, "[Enter] Exits", 14), std::pair(0, 23));

    // An echo on the row of a text pushes the text to the nearest free row.
    PcDisplay onText = frames[2];
    onText.drawnTexts.push_back(DrawnText{0, 196, 0, 1, 10, "Here"});
    VtermScreen pushed;
    Paint(pushed, onText, &frames[0]);
    EXPECT_EQ(pushed.RowText(24).substr(0, 2), "ab");
    EXPECT_EQ(Find(pushed, "Here", 10), std::pair(0, 22));

    // The title echoes black on black, as on the PC: nothing to see.
    const std::vector<PcDisplay> title = TitleFrames("xy\n");
    VtermScreen titleScreen;
    Paint(titleScreen, title[2], &title[0]);
    EXPECT_EQ(titleScreen.RowText(7).find("xy"), std::string::npos);
}

// The pixels a mosaic cell shows, or nothing for a character that is not a
// block, quadrant or blank.
std::optional<CellPixels> PixelsShown(const TerminalCell& cell) {
    const std::optional<std::uint64_t> shape = ShapeOfCharacter(cell.glyph);
    if (!shape) return std::nullopt;
    CellPixels pixels;
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = (*shape >> i) & 1 ? cell.foreground : cell.background;
    return pixels;
}

TEST(TerminalMosaic, TextsOffTheFrameHoweverFarChangeNothing) {
    // The kernel records every OutTextXY, at any point an int can hold; the
    // mosaic must leave the picture as it is for those it cannot show.
    const PcDisplay title = TitleFrames("\n")[0];
    PcDisplay withTexts = title;
    for (const int font : {0, 1, 2, 3})
        for (const auto& [x, y] : {std::pair{INT_MIN, 60}, std::pair{INT_MAX, 60}, std::pair{140, INT_MIN},
                                  std::pair{140, INT_MAX}, std::pair{INT_MIN, INT_MIN}})
            withTexts.drawnTexts.push_back(DrawnText{x, y, font, 10, 3, "far away"});
    EXPECT_EQ(RenderTerminalCells(withTexts, nullptr, MosaicSymbols::BlocksAndQuadrants),
              RenderTerminalCells(title, nullptr, MosaicSymbols::BlocksAndQuadrants));
}

TEST(MosaicCells, EveryBlockShapeInTwoColoursIsTheCharacterTheSearchFinds) {
    // The shapes the block and quadrant characters draw, made here from rows,
    // columns and quadrants of the cell, in colour pairs of either order:
    // the shortcut must give the very cell the search gives.
    using Pixels = std::function<bool(int x, int y)>;
    std::vector<Pixels> shapes;
    for (int k = 1; k < 8; ++k) {
        shapes.push_back([k](int, int y) { return y >= 8 - k; });  // lower k eighths
        shapes.push_back([k](int x, int) { return x < k; });       // left k eighths
    }
    shapes.push_back([](int, int y) { return y < 1; });  // upper eighth
    shapes.push_back([](int x, int) { return x >= 7; });  // right eighth
    shapes.push_back([](int, int y) { return y < 4; });  // upper half
    shapes.push_back([](int x, int) { return x >= 4; });  // right half
    for (int quadrants = 1; quadrants < 15; ++quadrants) {
        if (quadrants == 3 || quadrants == 12 || quadrants == 5 || quadrants == 10) continue;  // halves
        shapes.push_back([quadrants](int x, int y) { return (quadrants >> ((y / 4) * 2 + x / 4)) & 1; });
    }
    const std::vector<std::pair<std::uint8_t, std::uint8_t>> colours = {{4, 0}, {0, 4}, {15, 1}, {8, 7}};
    std::vector<CellPixels> cells;
    for (const Pixels& inFront : shapes) {
        for (const auto& [front, back] : colours) {
            CellPixels pixels;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) pixels[static_cast<std::size_t>(y * 8 + x)] = inFront(x, y) ? front : back;
            cells.push_back(pixels);
        }
    }
    const std::vector<TerminalCell> searched = NearestCells(cells, MosaicSymbols::BlocksAndQuadrants);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::optional<TerminalCell> shortcut = ExactShape(cells[i]);
        ASSERT_TRUE(shortcut) << "shape " << i / colours.size();
        EXPECT_EQ(*shortcut, searched[i]) << "shape " << i / colours.size() << ", colours " << i % colours.size();
        EXPECT_EQ(PixelsShown(*shortcut), cells[i]) << "shape " << i / colours.size();
    }

    // What is not such a shape is left to the search.
    CellPixels diagonal{}, threeColours{}, oneColour{};
    for (int k = 0; k < 8; ++k) diagonal[static_cast<std::size_t>(k * 9)] = 5;
    threeColours[0] = 4;
    threeColours[63] = 5;
    for (const CellPixels& cell : {diagonal, threeColours, oneColour}) EXPECT_FALSE(ExactShape(cell));
}

TEST(MosaicCells, ACellOfAllSixteenColoursIsSearchedWithinItsTables) {
    // The search keeps a table entry a colour present: with all 16 it fills
    // every one (the sanitizer build watches the bounds). White over the top
    // half, black below with one pixel of each other colour: white over dark
    // grey, the nearest to all that is below.
    CellPixels pixels;
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = i < 32 ? 15 : 0;
    for (std::uint8_t colour = 1; colour < 15; ++colour) pixels[32 + 2 * colour] = colour;
    for (const MosaicSymbols symbols :
         {MosaicSymbols::HalfBlocks, MosaicSymbols::BlocksAndQuadrants, MosaicSymbols::Sextants}) {
        EXPECT_EQ(NearestCell(pixels, symbols), (TerminalCell{U'\u2580', 15, 8})) << static_cast<int>(symbols);
    }
    EXPECT_EQ(NearestCell(pixels, MosaicSymbols::Blanks).glyph, U' ');
}

TEST(MosaicCells, TheMosaicShowsWhatTheSearchAloneWouldShowForEachCell) {
    // The title and the chart without their texts (so nothing is erased or
    // written over): each cell must show the same pixels as the search
    // of that cell on its own, whether the shortcut or the search matched
    // it.
    for (const char* screen : {"title", "chart"}) {
        PcDisplay display = std::string_view(screen) == "title" ? TitleFrames("\n")[0] : ChartFrames("\n")[0];
        display.drawnTexts.clear();
        const TerminalGrid mosaic = RenderTerminalCells(display, nullptr, MosaicSymbols::BlocksAndQuadrants);
        int searched = 0;
        for (int row = 0; row < kTextRows; ++row) {
            for (int column = 0; column < kTextColumns; ++column) {
                const CellPixels pixels = PixelsOfCell(display.frame, column, row);
                const TerminalCell alone = NearestCells({pixels}, MosaicSymbols::BlocksAndQuadrants)[0];
                ASSERT_TRUE(PixelsShown(alone)) << screen << " " << column << "," << row;
                EXPECT_EQ(PixelsShown(CellAt(mosaic, column, row)), PixelsShown(alone))
                    << screen << " " << column << "," << row;
                searched += !SolidColour(display.frame, column, row) && !ExactShape(pixels);
            }
        }
        EXPECT_GT(searched, 0) << screen << ": the search was not used";
    }
}

TEST(MosaicCells, EveryCellShowsOnlyColoursOfItsBlockInTheAllowedCharacters) {
    // A one-pixel bar top mid-cell once came out in a colour of the
    // nearest-colour search's own (dark grey under magenta).
    const std::pair<MosaicSymbols, const char*> symbolSets[] = {{MosaicSymbols::Blanks, "blanks"},
                                                                {MosaicSymbols::HalfBlocks, "half blocks"},
                                                                {MosaicSymbols::BlocksAndQuadrants, "quadrants"},
                                                                {MosaicSymbols::Sextants, "sextants"}};
    for (const char* screen : {"title", "chart"}) {
        PcDisplay display = std::string_view(screen) == "title" ? TitleFrames("\n")[0] : ChartFrames("\n")[0];
        display.drawnTexts.clear();  // every cell is the picture's
        for (const auto& [symbols, name] : symbolSets) {
            std::set<char32_t> allowed;
            for (const ShapedCharacter& character : MosaicCharacters(symbols)) allowed.insert(character.character);
            const TerminalGrid mosaic = RenderTerminalCells(display, nullptr, symbols);
            int wrong = 0;
            for (int row = 0; row < kTextRows; ++row) {
                for (int column = 0; column < kTextColumns; ++column) {
                    const CellPixels pixels = PixelsOfCell(display.frame, column, row);
                    const TerminalCell& cell = CellAt(mosaic, column, row);
                    const auto inBlock = [&](std::uint8_t colour) {
                        return std::find(pixels.begin(), pixels.end(), colour) != pixels.end();
                    };
                    const bool good = allowed.count(cell.glyph) && inBlock(cell.background) &&
                                      (cell.glyph == U' ' || inBlock(cell.foreground));
                    if (!good && ++wrong <= 3)
                        ADD_FAILURE() << screen << ", " << name << ": cell " << column << "," << row << " U+" << std::hex
                                      << int(cell.glyph) << std::dec << " in " << int(cell.foreground) << " on "
                                      << int(cell.background);
                }
            }
            EXPECT_EQ(wrong, 0) << screen << ", " << name;
        }
    }
}

// A terminal's charset, as its locale gives it, with the mosaic it gets.
struct Locale {
    const char* name;
    const char* codeset;
    bool utf8;
};
constexpr Locale kLocales[] = {{"UTF-8", "UTF-8", true}, {"Latin-1", "ISO-8859-1", false}, {"C", "ANSI_X3.4-1968", false}};

// The terminal of `rows` rows in `locale` after painting the display.
std::unique_ptr<VtermScreen> Painted(const PcDisplay& display, const Locale& locale, int rows) {
    const TerminalEnvironment environment{false, false, "xterm-256color", "", "", "", false, locale.codeset};
    CellRenderer renderer(RenderProfileFor(environment));
    const MosaicSymbols symbols = MosaicSymbolsFor(environment, renderer.Profile());
    TerminalGrid cells;
    EXPECT_TRUE(RenderGraphicsMosaic(display, nullptr, symbols, cells, rows));
    auto screen = std::make_unique<VtermScreen>(kTextColumns, rows, locale.utf8);
    screen->Feed(renderer.Render(cells, 0, 0, 0, rows));
    return screen;
}

// A cell that holds a text's character rather than the picture's blocks.
bool HoldsText(const VtermScreen& screen, int column, int row) {
    const char32_t glyph = screen.Character(column, row);
    return glyph != U' ' && !ShapeOfCharacter(glyph);
}

TEST(TerminalMosaic, OnFewerRowsEveryBarIsOneRunOfRedDownToTheBaseAndEveryTextShows) {
    const std::pair<const char*, DayTable> boards[] = {
        {"the demo board", test::ChartTable(test::DemoActivities())},
        // The first two stand under "[Enter] Exits".
        {"bars at 0, 1, 50 and 100 %", test::ChartTable({500, 1000, 0, 10, 500, 1000, 0, 10, 1000, 500})},
    };
    for (const auto& [board, table] : boards) {
        const PcDisplay chart = ChartFrames("\n", table)[0];
        std::vector<std::pair<std::string, int>> texts = {
            {"DUVO Reader!  Version 2.0", 14}, {kRecordCopyrightLine, 14}, {"[Enter] Exits", 14}};
        for (int day = 1; day <= kChartBars; ++day) {
            texts.emplace_back(std::string(table.Day(day).Date()), 6);
            texts.emplace_back(ActivityValueText(table.Day(day).percentActivity), 5);
        }
        for (const Locale& locale : kLocales) {
            for (int rows = kTextRows; rows >= 20; --rows) {
                SCOPED_TRACE(std::string(board) + ", " + locale.name + ", " + std::to_string(rows) + " rows");
                const auto screen = Painted(chart, locale, rows);
                for (const auto& [text, colour] : texts)
                    EXPECT_NE(Find(*screen, text, colour, rows).first, -1) << text;
                // Down the middle of each bar: red from its top to the frame
                // at the bottom, unbroken but where a text is written over it.
                std::vector<int> runs;
                for (int bar = 0; bar < kChartBars; ++bar) {
                    const int column = (50 * bar + 25) / kGraphicsCell_px;
                    int top = -1, gaps = 0;
                    for (int row = 0; row < rows; ++row) {
                        // "[Enter] Exits" stands on the bars' bases: the last
                        // row holds the foot of its letters, taken out of the
                        // picture.
                        const bool underText = row == rows - 1 && HoldsText(*screen, column, row - 1);
                        if (HoldsText(*screen, column, row) || underText || row < 5) continue;
                        const bool red = ShownColours(*screen, column, row).count(4) > 0;
                        if (red && top < 0) top = row;
                        gaps += top >= 0 && !red;
                    }
                    EXPECT_EQ(gaps, 0) << "bar " << bar + 1 << " is broken";
                    // A bar of 0 % is its outline alone, over the frame.
                    if (table.Day(bar + 1).percentActivity > 0) {
                        EXPECT_GE(top, 0) << "bar " << bar + 1;
                    }
                    runs.push_back(top < 0 ? 0 : rows - top);
                }
                // Taller bars, longer runs.
                for (int a = 0; a < kChartBars; ++a)
                    for (int b = 0; b < kChartBars; ++b)
                        if (table.Day(a + 1).percentActivity > table.Day(b + 1).percentActivity) {
                            EXPECT_GE(runs[static_cast<std::size_t>(a)], runs[static_cast<std::size_t>(b)])
                                << "bars " << a + 1 << " and " << b + 1;
                        }
                if (!locale.utf8) {
                    for (int row = 0; row < rows; ++row)
                        for (int column = 0; column < kTextColumns; ++column)
                            EXPECT_TRUE(screen->Character(column, row) == U' ' || HoldsText(*screen, column, row))
                                << "cell " << column << "," << row << ": one colour a cell in " << locale.name;
                }
            }
        }
    }
}

TEST(TerminalMosaic, OnFewerRowsTheTitlesFramesAreUnbrokenRectanglesAndItsTextsShow) {
    const PcDisplay title = TitleFrames("\n")[0];
    for (const Locale& locale : kLocales) {
        for (int rows = kTextRows; rows >= 20; --rows) {
            SCOPED_TRACE(std::string(locale.name) + ", " + std::to_string(rows) + " rows");
            const auto screen = Painted(title, locale, rows);
            EXPECT_EQ(Find(*screen, "Duvo Reader!  Version 2.0", 3, rows).first, 17);
            EXPECT_EQ(Find(*screen, "Written by Ansel Marrow", 11, rows).first, 17);
            EXPECT_EQ(Find(*screen, "A Duvo Software production", 9, rows).first, 17);
            EXPECT_EQ(Find(*screen, "Hit [Enter]", 14, rows), std::pair(0, rows - 2));
            // Each frame: the cells that show its colour span a rectangle,
            // and every cell on that rectangle's edge shows it. The red
            // line, one pixel thin, shows in a cell only where the cell can
            // show two colours.
            std::vector<int> frames = {1, 9, 3};
            if (locale.utf8) frames.push_back(4);
            for (const int colour : frames) {
                int left = kTextColumns, right = -1, top = rows, bottom = -1;
                for (int row = 0; row < rows; ++row)
                    for (int column = 0; column < kTextColumns; ++column)
                        if (!HoldsText(*screen, column, row) && ShownColours(*screen, column, row).count(colour)) {
                            left = std::min(left, column), right = std::max(right, column);
                            top = std::min(top, row), bottom = std::max(bottom, row);
                        }
                ASSERT_LT(top, bottom) << "colour " << colour;
                int broken = 0;
                for (int row = top; row <= bottom; ++row)
                    for (int column = left; column <= right; ++column) {
                        const bool edge = row == top || row == bottom || column == left || column == right;
                        if (edge && !HoldsText(*screen, column, row) &&
                            !ShownColours(*screen, column, row).count(colour) && ++broken <= 3)
                            ADD_FAILURE() << "colour " << colour << " missing at " << column << "," << row;
                    }
                EXPECT_EQ(broken, 0) << "colour " << colour;
            }
        }
    }
}

TEST(ConsoleCharacters, TwoColourGlyphCellsReadBackAsTheirCharacter) {
    const auto drawn = [](std::uint8_t character, std::uint8_t foreground, std::uint8_t background) {
        PcDisplay display;
        const Glyph8x8& glyph = DefaultFontGlyph(character);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                display.Pixel(8 + x, 16 + y) = (glyph[std::size_t(y)] >> (7 - x)) & 1 ? foreground : background;
        return display;
    };
    struct Case {
        const char* name;
        PcDisplay display;
        std::optional<TerminalCell> expected;
    };
    PcDisplay threeColours = drawn('E', 14, 1);
    threeColours.Pixel(15, 23) = 4;
    const Case cases[] = {
        {"E, top-left pixel set", drawn('E', 14, 1), TerminalCell{U'E', 14, 1}},
        {"a, top-left pixel clear", drawn('a', 10, 5), TerminalCell{U'a', 10, 5}},
        {"a blank is left to the mosaic", drawn(' ', 10, 5), std::nullopt},
        {"a block character is not text", drawn(0xB1, 10, 5), std::nullopt},
        {"three colours", threeColours, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ConsoleCharacterAt(c.display, 1, 2), c.expected) << c.name;
}

TEST(MosaicTexts, EachTextAtItsNearestCellUnlessThatWouldTouchAnother) {
    const auto text = [](int x, int y, std::string s) { return DrawnText{x, y, 0, 1, 7, std::move(s)}; };
    struct Case {
        const char* name;
        std::vector<DrawnText> texts;
        std::vector<std::pair<int, int>> cells;  // (column, row) of each shown text
        CellSet taken{};
    };
    CellSet echo;
    echo[24 * 80 + 0] = echo[24 * 80 + 1] = true;
    const std::vector<Case> cases = {
        {"the cell that holds the point",
         {text(7, 7, "a"), text(8, 8, "b"), text(639, 199, "c")},
         {{0, 0}, {1, 1}, {79, 24}}},
        {"one blank between is enough", {text(0, 0, "abc"), text(32, 0, "d")}, {{0, 0}, {4, 0}}},
        {"touching: the later one moves to the nearest free row",
         {text(0, 80, "abc"), text(24, 80, "d")},
         {{0, 10}, {3, 11}}},
        {"the row below taken too: the row above",
         {text(0, 80, "abc"), text(0, 88, "xyz"), text(24, 80, "d")},
         {{0, 10}, {0, 11}, {3, 9}}},
        {"texts that fit keep their place before others move",
         {text(15, 25, "03/01/93"), text(65, 25, "03/02/93"), text(15, 35, "45.5"), text(65, 35, "1.0"),
          text(115, 25, "03/03/93")},
         {{1, 3}, {8, 2}, {1, 4}, {8, 4}, {14, 3}}},
        {"cells already taken push a text away", {text(4, 194, "[Enter] Exits")}, {{0, 23}}, echo},
        {"off the frame: not shown", {text(-1, 0, "x"), text(640, 0, "y"), text(0, 200, "z"), text(8, 8, "")}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<PlacedText> placed = PlaceTexts(c.texts, c.taken);
        std::vector<std::pair<int, int>> cells;
        for (const PlacedText& p : placed) cells.emplace_back(p.column, p.row);
        EXPECT_EQ(cells, c.cells) << c.name;
    }

    // Cut at the right edge; a text with nowhere to go stays put.
    const std::vector<PlacedText> cut = PlaceTexts(std::vector{text(624, 0, "abcdef")}, CellSet{});
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].text, "ab");
    CellSet full;
    full.set();
    const std::vector<PlacedText> stuck = PlaceTexts(std::vector{text(80, 80, "x")}, full);
    ASSERT_EQ(stuck.size(), 1u);
    EXPECT_EQ(std::pair(stuck[0].column, stuck[0].row), std::pair(10, 10));
}

}  // namespace
}  // namespace duvo
