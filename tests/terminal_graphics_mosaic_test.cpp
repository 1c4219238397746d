// The graphics screens as a cell mosaic, read back from a real terminal
// emulator (libvterm): every text must read as characters.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/fonts/default_font.h"
#include "platform/headless/headless_front_end.h"
#include "platform/terminal/cells/cell_renderer.h"
#include "platform/terminal/display_cells.h"
#include "platform/terminal/mosaic/cell_shapes.h"
#include "platform/terminal/mosaic/console_characters.h"
#include "platform/terminal/mosaic/mosaic.h"
#include "platform/terminal/mosaic/mosaic_search.h"
#include "platform/terminal/mosaic/mosaic_texts.h"
#include "screens/activity_chart.h"
#include "screens/chart_values.h"
#include "screens/record_screen.h"
#include "screens/title_screen.h"
#include "tests/support/vterm_screen.h"

namespace duvo {
namespace {

using test::VtermScreen;

// Day k is dated "03/kk/93"; the ten bars carry activities of every height
// up to 100 %, whose bar reaches up to just below the value texts.
DayTable ChartTable() {
    const std::array<std::int16_t, kChartBars> activities = {455, 1000, 120, 0, 999, 10, 700, 333, 50, 868};
    DayTable table{};
    for (int day = 1; day <= kChartBars; ++day) {
        const std::string date = "03/" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "/93";
        DayRecord& record = table.Day(day);
        record.dateLength = static_cast<std::uint8_t>(date.size());
        std::copy(date.begin(), date.end(), record.dateCharacters.begin());
        record.percentActivity = activities[static_cast<std::size_t>(day - 1)];
    }
    return table;
}

// The frames a graphics screen presents while `typed` is keyed in: the first
// before any key.
std::vector<PcDisplay> ChartFrames(std::string_view typed) {
    HeadlessFrontEnd frontEnd;
    PcPlatform platform{frontEnd};
    frontEnd.QueueText(typed);
    RegisterGraphicsResources(platform.graphics, platform.console);
    // Where the record screen leaves the console: yellow, on the last row.
    platform.console.MoveCursor(1, 25);
    platform.console.SetTextColor(14);
    ShowActivityChart(platform, GraphicsSelection{}, ChartTable(), 1, 10);
    return frontEnd.Frames();
}

std::vector<PcDisplay> TitleFrames(std::string_view typed) {
    HeadlessFrontEnd frontEnd;
    PcPlatform platform{frontEnd};
    frontEnd.QueueText(typed);
    RegisterGraphicsResources(platform.graphics, platform.console);
    ShowTitleScreen(platform, GraphicsSelection{});
    return frontEnd.Frames();
}

// The terminal after painting `display` (shown first as `first`).
void Paint(VtermScreen& screen, const PcDisplay& display, const PcDisplay* first = nullptr) {
    CellRenderer renderer;
    const TerminalGrid cells =
        RenderTerminalCells(display, first ? &first->frame : nullptr, MosaicSymbols::BlocksAndQuadrants);
    screen.Feed(renderer.Render(cells, display.cursorColumn, display.cursorRow));
}

// Where `text` shows on the screen in `colour`, as (column, row), or (-1, -1).
std::pair<int, int> Find(const VtermScreen& screen, std::string_view text, int colour) {
    for (int row = 0; row < kTextRows; ++row) {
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

TEST(TerminalMosaic, InTwentyFourRowsEveryTextStillShows) {
    // An 80x24 terminal: the frame resampled into rows 1-24, the texts in
    // proportion, and nothing of the picture on row 25.
    const PcDisplay chart = ChartFrames("\n")[0];
    const TerminalGrid cells = RenderTerminalCells(chart, nullptr, MosaicSymbols::BlocksAndQuadrants, 24);
    VtermScreen screen;
    CellRenderer renderer;
    screen.Feed(renderer.Render(cells, 0, 0));
    const DayTable table = ChartTable();
    for (int day = 1; day <= kChartBars; ++day) {
        const auto [column, row] = Find(screen, std::string(table.Day(day).Date()), 6);
        EXPECT_GE(row, 0) << "day " << day;
        EXPECT_LT(row, 24) << "day " << day;
    }
    EXPECT_NE(Find(screen, "[Enter] Exits", 14).first, -1);
    for (int column = 0; column < kTextColumns; ++column)
        EXPECT_EQ(CellAt(cells, column, 24), TerminalCell{}) << "column " << column;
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
