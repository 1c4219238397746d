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
//
// The checks look at the rows a call changed only, found by comparing the
// frame with a copy kept up to date row by row, so a call that draws little
// costs little; the calls that only set a style or a colour are compared
// with the next call that draws. A flood fill costs a whole frame, ten times what the other
// calls cost: only scripts whose length is a multiple of 8 fill, at most
// kMaxFloodFills times; other fills are read and skipped (but for those
// while graphics is off, which stop the program).

#include <algorithm>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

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

// Whether the rows at `one` and `other` hold the same pixels, compared a
// word at a time. The rows are the fuzzer's own, whole and aligned to
// nothing in particular; checking the address of every load, as the
// sanitizers would, made this compare cost more than the drawing.
__attribute__((no_sanitize("address", "undefined"))) bool SameRow(const std::uint8_t* one,
                                                                  const std::uint8_t* other) {
    static_assert(kFrameWidth_px % sizeof(std::uint64_t) == 0);
    for (int i = 0; i < kFrameWidth_px; i += static_cast<int>(sizeof(std::uint64_t))) {
        std::uint64_t a, b;
        __builtin_memcpy(&a, one + i, sizeof a);
        __builtin_memcpy(&b, other + i, sizeof b);
        if (a != b) return false;
    }
    return true;
}

bool SameRow(const Frame& one, const Frame& other, int y) {
    const std::size_t start = static_cast<std::size_t>(y * kFrameWidth_px);
    return SameRow(&one[start], &other[start]);
}

// Calls check(x, y, old, now) for every pixel that differs between the
// frames, checks that each holds one of the 16 colours, and brings `before`
// up to `after`, row by row.
template <typename Check>
void CheckChanges(Frame& before, const Frame& after, Check check) {
    for (int y = 0; y < kFrameHeight_px; ++y) {
        if (SameRow(before, after, y)) continue;
        std::uint8_t* old = &before[static_cast<std::size_t>(y * kFrameWidth_px)];
        const std::uint8_t* now = &after[static_cast<std::size_t>(y * kFrameWidth_px)];
        for (int x = 0; x < kFrameWidth_px; ++x) {
            if (now[x] == old[x]) continue;
            Require(now[x] < 16, "a pixel outside the 16 colours");
            check(x, y, old[x], now[x]);
            old[x] = now[x];
        }
    }
}

void CatchUp(Frame& before, const Frame& after) {
    CheckChanges(before, after, [](int, int, std::uint8_t, std::uint8_t) {});
}

constexpr int kMaxFloodFills = 2;

// A platform and a copy of its frame, made once: they are too large to make
// afresh for every input. The platform is built again in the same storage.
struct Storage {
    alignas(PcPlatform) unsigned char platform[sizeof(PcPlatform)];
    Frame frameBefore{};
};

class GraphicsRun {
public:
    GraphicsRun(Storage& storage, bool fillsAllowed)
        : fillsAllowed_(fillsAllowed), frontEnd_(KeyEvent::Character('\r')),
          platform_(new (storage.platform) PcPlatform(frontEnd_)), frameBefore_(&storage.frameBefore) {
        RegisterGraphicsResources(platform_->graphics, platform_->console);
        InitGraph(kEgaDriver, kEgaLowMode);
        CatchUp(*frameBefore_, platform_->display.frame);
    }
    ~GraphicsRun() { platform_->~PcPlatform(); }
    GraphicsRun(const GraphicsRun&) = delete;
    GraphicsRun& operator=(const GraphicsRun&) = delete;

    void Run(ScriptReader& script) {
        while (!script.Done()) {
            const PcDisplay& display = platform_->display;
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
            if (graphicsOn_) Require(display.cells == cellsBefore, "a text cell changed in graphics mode");
            // The drawing calls' checks have compared the frames already;
            // what a setter changed, which it must not, shows at the next
            // compare.
            if (operation == Operation::InitGraph || operation == Operation::CloseGraph)
                CatchUp(*frameBefore_, display.frame);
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
                const auto onOutline = [&](long long x, long long y) {
                    return box.Holds(x, y) && (x == box.left || x == box.right || y == box.top || y == box.bottom);
                };
                CheckChanges(*frameBefore_, display.frame, [&](int x, int y, std::uint8_t, std::uint8_t) {
                    Require(onOutline(x, y), "Rectangle drew off its outline");
                });
                // Every pixel of the outline on the screen is in the colour.
                const Box screen{0, 0, kFrameWidth_px - 1, kFrameHeight_px - 1};
                const auto checkLine = [&](long long fromX, long long fromY, long long toX, long long toY) {
                    for (long long y = std::max(fromY, screen.top); y <= std::min(toY, screen.bottom); ++y)
                        for (long long x = std::max(fromX, screen.left); x <= std::min(toX, screen.right); ++x)
                            Require(display.Pixel(static_cast<int>(x), static_cast<int>(y)) == color_,
                                    "Rectangle left a pixel of its outline out of the colour");
                };
                checkLine(box.left, box.top, box.right, box.top);
                checkLine(box.left, box.bottom, box.right, box.bottom);
                checkLine(box.left, box.top, box.left, box.bottom);
                checkLine(box.right, box.top, box.right, box.bottom);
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
                CheckChanges(*frameBefore_, display.frame, [&](int x, int y, std::uint8_t, std::uint8_t) {
                    Require(box.Holds(x, y), "Bar3D drew outside its box");
                });
                break;
            }
            case Operation::FloodFill: {
                const int x = script.Coordinate(), y = script.Coordinate(), border = script.Coordinate();
                if (graphicsOn_ && (!fillsAllowed_ || ++floodFills_ > kMaxFloodFills)) break;
                graphics.FloodFill(x, y, border);
                const auto borderColor = static_cast<std::uint8_t>(border & 0x0F);
                const bool seedOpen = x >= 0 && x < kFrameWidth_px && y >= 0 && y < kFrameHeight_px &&
                                      (*frameBefore_)[static_cast<std::size_t>(y * kFrameWidth_px + x)] != borderColor;
                CheckChanges(*frameBefore_, display.frame, [&](int, int, std::uint8_t old, std::uint8_t now) {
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
                CheckChanges(*frameBefore_, display.frame, [&](int, int, std::uint8_t, std::uint8_t now) {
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

    bool fillsAllowed_;
    ScriptedFrontEnd frontEnd_;
    PcPlatform* platform_;
    Frame* frameBefore_;  // the frame before the call being checked
    int floodFills_ = 0;
    bool graphicsOn_ = false;
    std::uint8_t color_ = 15;
    std::uint8_t fillColor_ = 15;
};

}  // namespace
}  // namespace duvo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    duvo::fuzz::ScriptReader script(data, size);
    static const auto storage = std::make_unique<duvo::fuzz::Storage>();
    duvo::fuzz::GraphicsRun(*storage, size % 8 == 0).Run(script);
    return 0;
}
