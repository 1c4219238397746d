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
// The checks look at the pixels a call changed only, found by comparing the
// frame with a copy kept up to date row by row, so a call that draws little
// costs little; the calls that only set a style or a colour are compared
// with the next call that draws. A flood fill reads the whole frame: a
// script fills at most kMaxFloodFills times, and its later fills are read
// and skipped (but for those while graphics is off, which stop the program).

#include <algorithm>
#include <array>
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

// The harness's own loops over every pixel a call changed: they read the
// fuzzer's frames and its copies of them, whole and of fixed size, through
// indices the loops bound themselves. Checking the address of every load, as
// the sanitizers would, made these loops cost more than the drawing they
// check; the code under test keeps every check. Whatever such a loop calls
// must carry the same mark, or it is called once per pixel, not inlined.
#define DUVO_HARNESS_LOOP __attribute__((no_sanitize("address", "undefined")))

// A box of pixels, inclusive, in coordinates wide enough for any int plus a depth.
struct Box {
    long long left, top, right, bottom;
    DUVO_HARNESS_LOOP bool Holds(long long x, long long y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

long long FloorDiv4(long long value) { return value >= 0 ? value / 4 : -((-value + 3) / 4); }

// Rows are compared a word of 8 pixels at a time (they are aligned to
// nothing in particular).
constexpr int kWord_px = static_cast<int>(sizeof(std::uint64_t));
static_assert(kFrameWidth_px % kWord_px == 0);

DUVO_HARNESS_LOOP std::uint64_t Word(const std::uint8_t* pixels) {
    std::uint64_t word;
    __builtin_memcpy(&word, pixels, sizeof word);
    return word;
}

// Whether the row at `pixels` is all black.
DUVO_HARNESS_LOOP bool BlackRow(const std::uint8_t* pixels) {
    std::uint64_t any = 0;
    for (int i = 0; i < kFrameWidth_px; i += kWord_px) any |= Word(pixels + i);
    return any == 0;
}

// The fuzzer's copy of the frame as it was before the call being checked,
// with the rows known to be all black: a row the display has black too
// needs only the display's row read, so a mostly black frame, as most
// scripts leave it, costs half a compare.
struct FrameCopy {
    GraphicsFrame pixels{};
    std::array<bool, kFrameHeight_px> black;
    FrameCopy() { black.fill(true); }
};

// Calls check(x, y, old, now) for every pixel that differs between the
// copy and the frame, checks that each holds one of the 16 colours, and
// brings the copy up to the frame, row by row. The check is a lambda marked
// DUVO_HARNESS_LOOP and reports what it finds with Fail.
template <typename Check>
DUVO_HARNESS_LOOP void CheckChanges(FrameCopy& before, const GraphicsFrame& after, Check check) {
    std::uint8_t* const oldFrame = before.pixels.data();
    const std::uint8_t* const nowFrame = after.data();
    for (int y = 0; y < kFrameHeight_px; ++y) {
        std::uint8_t* const old = oldFrame + y * kFrameWidth_px;
        const std::uint8_t* const now = nowFrame + y * kFrameWidth_px;
        if (before.black[y] && BlackRow(now)) continue;
        bool changed = false;
        for (int word = 0; word < kFrameWidth_px; word += kWord_px) {
            if (Word(old + word) == Word(now + word)) continue;
            changed = true;
            for (int x = word; x < word + kWord_px; ++x) {
                if (now[x] == old[x]) continue;
                if (now[x] >= 16) Fail("a pixel outside the 16 colours");
                check(x, y, old[x], now[x]);
                old[x] = now[x];
            }
        }
        if (changed) before.black[y] = BlackRow(old);
    }
}

void CatchUp(FrameCopy& before, const GraphicsFrame& after) {
    CheckChanges(before, after, [](int, int, std::uint8_t, std::uint8_t) DUVO_HARNESS_LOOP {});
}

using Cells = decltype(PcDisplay::cells);
static_assert(sizeof(TextCell) == 2, "cells compared as bytes");

bool SameCells(const Cells& one, const Cells& other) {
    return std::memcmp(one.data(), other.data(), sizeof one) == 0;
}

constexpr int kMaxFloodFills = 2;

// A platform and a copy of its frame, made once: they are too large to make
// afresh for every input. The platform is built again in the same storage.
struct Storage {
    alignas(PcPlatform) unsigned char platform[sizeof(PcPlatform)];
    FrameCopy frameBefore;
    Cells cellsBefore{};
};

class GraphicsRun {
public:
    explicit GraphicsRun(Storage& storage)
        : frontEnd_(KeyEvent::Character('\r')),
          platform_(new (storage.platform) PcPlatform(frontEnd_)), frameBefore_(&storage.frameBefore),
          cellsBefore_(&storage.cellsBefore) {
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
            // While graphics stays on the cells must stay as they were when
            // it came on: the copy is taken only while it is off.
            if (!graphicsOn_) std::memcpy(cellsBefore_->data(), display.cells.data(), sizeof display.cells);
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
            if (graphicsOn_) Require(SameCells(display.cells, *cellsBefore_), "a text cell changed in graphics mode");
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
                CheckChanges(*frameBefore_, display.frame, [&](int x, int y, std::uint8_t, std::uint8_t) DUVO_HARNESS_LOOP {
                    if (!box.Holds(x, y) || (x != box.left && x != box.right && y != box.top && y != box.bottom))
                        Fail("Rectangle drew off its outline");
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
                CheckChanges(*frameBefore_, display.frame, [&](int x, int y, std::uint8_t, std::uint8_t) DUVO_HARNESS_LOOP {
                    if (!box.Holds(x, y)) Fail("Bar3D drew outside its box");
                });
                break;
            }
            case Operation::FloodFill: {
                const int x = script.Coordinate(), y = script.Coordinate(), border = script.Coordinate();
                if (graphicsOn_ && ++floodFills_ > kMaxFloodFills) break;
                graphics.FloodFill(x, y, border);
                const auto borderColor = static_cast<std::uint8_t>(border & 0x0F);
                const bool seedOpen = x >= 0 && x < kFrameWidth_px && y >= 0 && y < kFrameHeight_px &&
                                      frameBefore_->pixels[static_cast<std::size_t>(y * kFrameWidth_px + x)] != borderColor;
                const std::uint8_t fillColor = fillColor_;
                CheckChanges(*frameBefore_, display.frame, [&](int, int, std::uint8_t old, std::uint8_t now) DUVO_HARNESS_LOOP {
                    if (!seedOpen) Fail("FloodFill painted from a seed off the screen or on the border");
                    if (old == borderColor) Fail("FloodFill painted over the border");
                    if (now != fillColor && now != 0) Fail("FloodFill painted outside the fill style's colours");
                });
                break;
            }
            case Operation::OutTextXY: {
                const int x = script.Coordinate(), y = script.Coordinate();
                const std::size_t textsBefore = display.drawnTexts.size();
                graphics.OutTextXY(x, y, script.Text());
                Require(display.drawnTexts.size() == textsBefore + 1, "OutTextXY was not recorded");
                const std::uint8_t color = color_;
                CheckChanges(*frameBefore_, display.frame, [&](int, int, std::uint8_t, std::uint8_t now) DUVO_HARNESS_LOOP {
                    if (now != color) Fail("OutTextXY set a pixel in another colour");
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
    PcPlatform* platform_;
    FrameCopy* frameBefore_;  // the frame before the call being checked
    Cells* cellsBefore_;  // the cells when graphics last came on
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
    duvo::fuzz::GraphicsRun(*storage).Run(script);
    return 0;
}
