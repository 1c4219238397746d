// Graphics frames and their recorded texts, made up at random, shown as the
// terminal's cell mosaic (the picture for a terminal that shows no pixels).
//
// A run starts from a black frame, or a band of two cell rows of the title
// screen or of a chart on black (a whole real frame costs ten times as much
// to turn into cells, and the bands hold all its kinds of blocks), then changes
// pixels, adds texts at any point from INT_MIN to INT_MAX in any font, size
// and colour, and writes console characters, as the script says; then it
// makes the mosaic, as a first showing or against the frame as first shown,
// in blocks and quadrants or with sextants too. The sanitizers guard memory
// and arithmetic; the fuzzer checks that every cell the terminal is sent is
// a printable character (never a C0 or C1 control or DEL, so no byte of a
// frame or a text can become a control sequence) in two of the 16 PC
// colours.

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_script.h"
#include "fuzz/script_operations.h"
#include "platform/headless/headless_front_end.h"
#include "platform/pc_platform.h"
#include "platform/terminal/display_cells.h"
#include "platform/terminal/mosaic/mosaic.h"
#include "screens/activity_chart.h"
#include "screens/chart_values.h"
#include "screens/title_screen.h"

namespace duvo::fuzz {
namespace {

// The first frame a graphics screen presents.
PcDisplay FirstFrameOf(bool title) {
    HeadlessFrontEnd frontEnd;
    PcPlatform platform{frontEnd};
    frontEnd.QueueText("\n");
    RegisterGraphicsResources(platform.graphics, platform.console);
    if (title) {
        ShowTitleScreen(platform, GraphicsSelection{});
    } else {
        DayTable table{};
        for (int day = 1; day <= kChartBars; ++day) {
            DayRecord& record = table.Day(day);
            const std::string date = "03/0" + std::to_string(day % 10) + "/93";
            record.dateLength = static_cast<std::uint8_t>(date.size());
            std::copy(date.begin(), date.end(), record.dateCharacters.begin());
            record.percentActivity = static_cast<std::int16_t>(day * 97);
        }
        ShowActivityChart(platform, GraphicsSelection{}, table, 1, kChartBars);
    }
    return frontEnd.Frames().front();
}

constexpr int kBandRows = 2;

// Made once: a display and a frame are too large to make afresh for every
// input. An input changes a few pixel rows of them, so only those are put
// back: the rows of the display that may not be black, and those where the
// frame as first shown may differ from the display.
struct Storage {
    PcDisplay display;
    GraphicsFrame shownFirst{};
    std::bitset<kFrameHeight_px> drawn;
    std::bitset<kFrameHeight_px> unsaved;

    std::uint8_t* Row(int y) { return display.frame.data() + static_cast<std::ptrdiff_t>(y * kFrameWidth_px); }
    // Pixel row `y` of the display is about to change.
    void Touch(int y) {
        drawn[static_cast<std::size_t>(y)] = true;
        unsaved[static_cast<std::size_t>(y)] = true;
    }
};

// The display to start from: black, or a band of the title or the chart.
void Start(std::uint8_t choice, Storage& storage) {
    static const auto title = std::make_unique<PcDisplay>(FirstFrameOf(true));
    static const auto chart = std::make_unique<PcDisplay>(FirstFrameOf(false));
    PcDisplay& display = storage.display;
    for (int y = 0; y < kFrameHeight_px; ++y) {
        if (!storage.drawn[static_cast<std::size_t>(y)]) continue;
        std::fill_n(storage.Row(y), kFrameWidth_px, std::uint8_t{0});
        storage.unsaved[static_cast<std::size_t>(y)] = true;
    }
    storage.drawn.reset();
    display.mode = DisplayMode::Graphics;
    display.cells = {};
    display.drawnTexts.clear();
    display.cursorColumn = display.cursorRow = 0;
    if (choice % 3 == 0) return;
    const PcDisplay& real = choice % 3 == 1 ? *title : *chart;
    const int firstRow = choice / 3 % (kTextRows - kBandRows + 1);
    for (int y = firstRow * kGraphicsCell_px; y < (firstRow + kBandRows) * kGraphicsCell_px; ++y) {
        storage.Touch(y);
        std::copy_n(real.frame.begin() + static_cast<std::ptrdiff_t>(y * kFrameWidth_px), kFrameWidth_px,
                    storage.Row(y));
    }
    for (const DrawnText& text : real.drawnTexts)
        if (text.y_px >= firstRow * kGraphicsCell_px && text.y_px < (firstRow + kBandRows) * kGraphicsCell_px)
            display.drawnTexts.push_back(text);
}

bool Printable(char32_t glyph) { return glyph >= 0x20 && glyph != 0x7F && !(glyph >= 0x80 && glyph < 0xA0); }

void Run(ScriptReader& script, Storage& storage) {
    PcDisplay* const display = &storage.display;
    Start(script.Byte(), storage);
    const MosaicSymbols symbols = script.Byte() % 2 ? MosaicSymbols::Sextants : MosaicSymbols::BlocksAndQuadrants;
    const GraphicsFrame* shownFirst = nullptr;
    while (!script.Done()) {
        const auto operation = static_cast<MosaicOperation>(script.Byte() % static_cast<int>(MosaicOperation::Count));
        switch (operation) {
            case MosaicOperation::FillBox: {
                // Pixels hold colour indices 0-15, as the graphics kernel
                // keeps them (its own fuzzer checks that).
                const int left = script.Byte() * 3 % kFrameWidth_px, top = script.Byte() % kFrameHeight_px;
                const int width = script.Byte(), height = script.Byte() % 64;
                const std::uint8_t colour = script.Byte() % 16;
                const int right = std::min(left + width, kFrameWidth_px);
                for (int y = top; y < std::min(top + height, kFrameHeight_px); ++y) {
                    storage.Touch(y);
                    std::fill(storage.Row(y) + left, storage.Row(y) + right, colour);
                }
                break;
            }
            case MosaicOperation::SetPixels: {
                int x = script.Byte() * 3 % kFrameWidth_px, y = script.Byte() % kFrameHeight_px;
                for (const char colour : script.Text()) {
                    storage.Touch(y);
                    display->Pixel(x, y) = static_cast<std::uint8_t>(colour) % 16;
                    if (++x == kFrameWidth_px) x = 0, y = (y + 1) % kFrameHeight_px;
                }
                break;
            }
            case MosaicOperation::AddText: {
                DrawnText text;
                text.x_px = script.Coordinate();
                text.y_px = script.Coordinate();
                text.font = script.Coordinate();
                text.size = script.Coordinate();
                text.color = script.Byte();
                text.text = std::string(script.Text());
                display->drawnTexts.push_back(std::move(text));
                break;
            }
            case MosaicOperation::WriteCell: {
                const int column = script.Byte() % kTextColumns, row = script.Byte() % kTextRows;
                display->Cell(column, row) = TextCell{script.Byte(), script.Byte()};
                break;
            }
            case MosaicOperation::FirstShown:
                for (int y = 0; y < kFrameHeight_px; ++y) {
                    if (!storage.unsaved[static_cast<std::size_t>(y)]) continue;
                    const auto start = static_cast<std::ptrdiff_t>(y * kFrameWidth_px);
                    std::copy_n(storage.Row(y), kFrameWidth_px, storage.shownFirst.begin() + start);
                }
                storage.unsaved.reset();
                shownFirst = &storage.shownFirst;
                break;
            case MosaicOperation::Count:
                break;
        }
    }
    const TerminalGrid cells = RenderTerminalCells(*display, shownFirst, symbols);
    for (const TerminalCell& cell : cells) {
        Require(Printable(cell.glyph), "a mosaic cell is a control character");
        Require(cell.foreground < 16 && cell.background < 16, "a mosaic cell outside the 16 colours");
    }
}

}  // namespace
}  // namespace duvo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    duvo::fuzz::ScriptReader script(data, size);
    static const auto storage = std::make_unique<duvo::fuzz::Storage>();
    duvo::fuzz::Run(script, *storage);
    return 0;
}
