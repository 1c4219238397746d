// Random graphics kernel calls with coordinates from INT_MIN to INT_MAX.
//
// Memory outside the frame is guarded by the sanitizers and by the bounds
// checks of the standard library's arrays; overflow by UBSan. After every
// call the fuzzer also checks what the kernel's contract promises:
//   - every pixel holds one of the 16 colours, and the text cells are not
//     touched while graphics is on;
//   - Rectangle sets exactly its clipped outline, in the drawing colour;
//   - Bar3D changes nothing outside the box that holds its front and its
//     set-back side and top;
//   - OutTextXY sets pixels in the drawing colour only;
//   - FloodFill never paints over the border colour, paints only in the fill
//     style's colours, and does nothing from a seed off the screen or on
//     the border;
//   - drawing while graphics is off stops the program with exit code 1.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_script.h"
#include "fuzz/script_operations.h"
#include "fuzz/scripted_front_end.h"
#include "platform/graphics/graphics_kernel.h"
#include "platform/pc_platform.h"
#include "platform/program_halt.h"

namespace duvo::fuzz {
namespace {

using Operation = GraphicsOperation;

// A box of pixels, inclusive, in coordinates wide enough for any int plus a depth.
struct Box {
    long long left, top, right, bottom;
    bool Holds(long long x, long long y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

long long FloorDiv4(long long value) { return value >= 0 ? value / 4 : -((-value + 3) / 4); }

using Frame = decltype(PcDisplay::frame);

// Calls check(x, y, old, now) for every pixel of the frame.
template <typename Check>
void ForEachPixel(const Frame& before, const Frame& after, Check check) {
    const std::uint8_t* old = before.data();
    const std::uint8_t* now = after.data();
    for (int y = 0; y < kFrameHeight_px; ++y)
        for (int x = 0; x < kFrameWidth_px; ++x) check(x, y, *old++, *now++);
}

// The same for the pixels that changed only.
template <typename Check>
void ForEachChangedPixel(const Frame& before, const Frame& after, Check check) {
    if (before == after) return;
    ForEachPixel(before, after, [&](int x, int y, std::uint8_t old, std::uint8_t now) {
        if (now != old) check(x, y, old, now);
    });
}

class GraphicsRun {
public:
    GraphicsRun()
        : frontEnd_(KeyEvent::Character('\r')), platform_(std::make_unique<PcPlatform>(frontEnd_)),
          frameBefore_(std::make_unique<Frame>()) {
        RegisterGraphicsResources(platform_->graphics, platform_->console);
        InitGraph(kEgaDriver, kEgaLowMode);
    }

    void Run(ScriptReader& script) {
        while (!script.Done()) {
            const PcDisplay& display = platform_->display;
            *frameBefore_ = display.frame;
            const auto cellsBefore = display.cells;
            const auto operation = static_cast<Operation>(script.Byte() % static_cast<int>(Operation::Count));
            const bool drawing = operation <= Operation::OutTextXY;
            try {
                Perform(operation, script);
            } catch (const ProgramHalt& halt) {
                Require(drawing && !graphicsOn_, "a stop while graphics was on");
                Require(halt.exitCode == 1 && halt.report.empty(), "drawing without graphics did not stop with 1");
                return;
            }
            Require(!drawing || graphicsOn_, "drawing without graphics went on");
            ForEachChangedPixel(*frameBefore_, display.frame, [](int, int, std::uint8_t, std::uint8_t now) {
                Require(now < 16, "a pixel outside the 16 colours");
            });
            if (graphicsOn_) Require(display.cells == cellsBefore, "a text cell changed in graphics mode");
        }
    }

private:
    // A successful InitGraph (its result is 0) brings back the defaults.
    void InitGraph(int driver, int mode) {
        platform_->graphics.InitGraph(driver, mode, "");
        if (platform_->graphics.GraphResult() != kGraphicsOk) return;
        graphicsOn_ = true;
        color_ = 15;
        fillColor_ = 15;
    }

    void Perform(Operation operation, ScriptReader& script) {
        GraphicsKernel& graphics = platform_->graphics;
        const PcDisplay& display = platform_->display;
        switch (operation) {
            case Operation::Rectangle: {
                const int x1 = script.Coordinate(), y1 = script.Coordinate();
                const int x2 = script.Coordinate(), y2 = script.Coordinate();
                graphics.Rectangle(x1, y1, x2, y2);
                const Box box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
                ForEachPixel(*frameBefore_, display.frame, [&](int x, int y, std::uint8_t old, std::uint8_t now) {
                    const bool onOutline = box.Holds(x, y) && (x == box.left || x == box.right || y == box.top ||
                                                               y == box.bottom);
                    Require(now == (onOutline ? color_ : old), "Rectangle is not exactly its outline");
                });
                break;
            }
            case Operation::Bar3D: {
                const int x1 = script.Coordinate(), y1 = script.Coordinate();
                const int x2 = script.Coordinate(), y2 = script.Coordinate();
                const int depth = script.Coordinate();
                const auto top = script.Byte() % 2 ? Bar3DTop::Drawn : Bar3DTop::Omitted;
                graphics.Bar3D(x1, y1, x2, y2, depth, top);
                const long long dx = depth, dy = FloorDiv4(3LL * depth);
                const Box box{std::min(x1, x2) + std::min(0LL, dx), std::min(y1, y2) - std::max(0LL, dy),
                              std::max(x1, x2) + std::max(0LL, dx), std::max(y1, y2) - std::min(0LL, dy)};
                ForEachChangedPixel(*frameBefore_, display.frame, [&](int x, int y, std::uint8_t, std::uint8_t) {
                    Require(box.Holds(x, y), "Bar3D drew outside its box");
                });
                break;
            }
            case Operation::FloodFill: {
                const int x = script.Coordinate(), y = script.Coordinate(), border = script.Coordinate();
                graphics.FloodFill(x, y, border);
                const auto borderColor = static_cast<std::uint8_t>(border & 0x0F);
                const bool seedOpen = x >= 0 && x < kFrameWidth_px && y >= 0 && y < kFrameHeight_px &&
                                      (*frameBefore_)[static_cast<std::size_t>(y * kFrameWidth_px + x)] != borderColor;
                ForEachChangedPixel(*frameBefore_, display.frame, [&](int, int, std::uint8_t old, std::uint8_t now) {
                    Require(seedOpen, "FloodFill painted from a seed off the screen or on the border");
                    Require(old != borderColor, "FloodFill painted over the border");
                    Require(now == fillColor_ || now == 0, "FloodFill painted outside the fill style's colours");
                });
                break;
            }
            case Operation::OutTextXY: {
                const int x = script.Coordinate(), y = script.Coordinate();
                const std::size_t textsBefore = display.drawnTexts.size();
                graphics.OutTextXY(x, y, script.Text());
                Require(display.drawnTexts.size() == textsBefore + 1, "OutTextXY was not recorded");
                ForEachChangedPixel(*frameBefore_, display.frame, [&](int, int, std::uint8_t, std::uint8_t now) {
                    Require(now == color_, "OutTextXY set a pixel in another colour");
                });
                break;
            }
            case Operation::SetFillStyle: {
                const std::uint8_t selector = script.Byte();
                const int pattern = selector % 4 == 0 ? 0 : selector % 4 == 1 ? 1 : selector % 4 == 2 ? 9 : selector;
                const int color = script.Coordinate();
                graphics.SetFillStyle(static_cast<FillPattern>(pattern), color);
                if (pattern == 0 || pattern == 1 || pattern == 9) fillColor_ = static_cast<std::uint8_t>(color & 0x0F);
                break;
            }
            case Operation::SetTextStyle: {
                const int font = script.Byte() % 7 - 1;
                const std::uint8_t direction = script.Byte();
                graphics.SetTextStyle(static_cast<FontNumber>(font), direction % 4 == 0 ? 0 : direction,
                                      script.Coordinate());
                break;
            }
            case Operation::SetColor: {
                const int color = script.Coordinate();
                graphics.SetColor(color);
                color_ = static_cast<std::uint8_t>(color & 0x0F);
                break;
            }
            case Operation::InitGraph: {
                const std::uint8_t selector = script.Byte();
                const int driver = selector % 4 == 0 ? script.Coordinate() : kEgaDriver;
                const int mode = selector % 4 == 1 ? script.Coordinate() : kEgaLowMode;
                InitGraph(driver, mode);
                break;
            }
            case Operation::CloseGraph:
                graphics.CloseGraph();
                graphicsOn_ = false;
                break;
            case Operation::Count:
                break;
        }
    }

    ScriptedFrontEnd frontEnd_;
    std::unique_ptr<PcPlatform> platform_;
    std::unique_ptr<Frame> frameBefore_;  // the frame before the call being checked
    bool graphicsOn_ = false;
    std::uint8_t color_ = 15;
    std::uint8_t fillColor_ = 15;
};

}  // namespace
}  // namespace duvo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    duvo::fuzz::ScriptReader script(data, size);
    duvo::fuzz::GraphicsRun().Run(script);
    return 0;
}
