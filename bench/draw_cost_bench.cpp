// What drawing each screen into the emulated display costs, with no front end
// behind it: the part of a key press that is ours alone, whatever the device.
// Each graphics screen is drawn whole, InitGraph to CloseGraph, and its wait
// for Enter returns at once.

#include <benchmark/benchmark.h>

#include "bench/current_folder.h"
#include "core/day_table.h"
#include "core/reader_config.h"
#include "platform/pc_platform.h"
#include "platform/terminal/display_cells.h"
#include "screens/activity_chart.h"
#include "screens/record_screen.h"
#include "screens/title_screen.h"

namespace duvo::bench {
namespace {

// Shows nothing; every key is Enter.
class EnterOnlyFrontEnd : public FrontEnd {
public:
    void Present(const PcDisplay& display) override {
        if (keepGraphics && display.mode == DisplayMode::Graphics) graphics = display;
    }
    KeyEvent NextKey() override { return KeyEvent::Character('\r'); }

    bool keepGraphics = false;
    PcDisplay graphics;
};

// The platform with its resources registered, and the demo board loaded.
struct DrawFixture {
    DrawFixture() {
        RegisterGraphicsResources(platform.graphics, platform.console);
        CurrentFolder board(DUVO_BUILD_DIR "/demo");
        config = LoadConfiguration();
        dayTable = LoadDayTable(config);
        config.dataPath.Assign(DayTableFileName(config.dataPath.View()));  // as the viewer shows it
    }

    EnterOnlyFrontEnd frontEnd;
    PcPlatform platform{frontEnd};
    ReaderConfig config;
    DayTable dayTable{};
};

DrawFixture& Fixture() {
    static DrawFixture fixture;
    return fixture;
}

void RecordScreen(benchmark::State& state) {
    DrawFixture& fixture = Fixture();
    for (auto _ : state) {
        DrawRecordScreen(fixture.platform.console, fixture.dayTable.Day(1), fixture.config);
        benchmark::DoNotOptimize(fixture.platform.display.cells.data());
    }
}

void TitleScreen(benchmark::State& state) {
    DrawFixture& fixture = Fixture();
    for (auto _ : state) {
        ShowTitleScreen(fixture.platform, GraphicsSelection{});
        benchmark::DoNotOptimize(fixture.platform.display.frame.data());
    }
}

void ActivityChart(benchmark::State& state) {
    DrawFixture& fixture = Fixture();
    for (auto _ : state) {
        ShowActivityChart(fixture.platform, GraphicsSelection{}, fixture.dayTable, 1, fixture.config.dayCount);
        benchmark::DoNotOptimize(fixture.platform.display.frame.data());
    }
}

// The region between two white lines across the screen, rows 1-20: 640x20
// pixels, filled in alternate colours so no pass finds it already done.
void FloodFill640x20(benchmark::State& state) {
    GraphicsKernel& graphics = Fixture().platform.graphics;
    int driver = kEgaDriver;
    int mode = kEgaLowMode;
    graphics.InitGraph(driver, mode, "");
    graphics.SetColor(15);
    graphics.Rectangle(0, 0, 639, 0);
    graphics.Rectangle(0, 21, 639, 21);
    int pass = 0;
    for (auto _ : state) {
        graphics.SetFillStyle(FillPattern::Solid, ++pass % 2 == 0 ? 2 : 4);
        graphics.FloodFill(320, 10, 15);
        benchmark::DoNotOptimize(Fixture().platform.display.frame.data());
    }
    graphics.CloseGraph();
}

// The chart as the terminal shows it without pixels: its cells of block
// characters, made afresh from the frame for every presented picture.
void ChartAsTerminalCells(benchmark::State& state) {
    DrawFixture& fixture = Fixture();
    fixture.frontEnd.keepGraphics = true;
    ShowActivityChart(fixture.platform, GraphicsSelection{}, fixture.dayTable, 1, fixture.config.dayCount);
    fixture.frontEnd.keepGraphics = false;
    const PcDisplay chart = fixture.frontEnd.graphics;
    for (auto _ : state) {
        TerminalGrid cells = RenderTerminalCells(chart);
        benchmark::DoNotOptimize(cells.data());
    }
}

}  // namespace

BENCHMARK(ChartAsTerminalCells)->Unit(benchmark::kMicrosecond);
BENCHMARK(RecordScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(TitleScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(ActivityChart)->Unit(benchmark::kMicrosecond);
BENCHMARK(FloodFill640x20)->Unit(benchmark::kMicrosecond);

}  // namespace duvo::bench
