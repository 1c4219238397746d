#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/graphics/frame_painter.h"
#include "platform/graphics/graphics_state.h"

namespace duvo {

namespace {

// The fill's map holds a byte a pixel: 1 where it may not go, else 0. The
// ends of runs are found a word of 8 pixels at a time, so a wide region
// costs an eighth of its pixels.
constexpr int kWord_px = 8;
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr bool kWordScan = std::endian::native == std::endian::little;

std::uint64_t WordOf(const std::uint8_t* pixels, std::uint8_t value) {
    std::uint64_t word;
    std::memcpy(&word, pixels, sizeof word);
    return value != 0 ? word : word ^ kOnes;  // non-zero bytes where the map holds `value`
}

// The first x in [from, end) whose byte is `value`, or end.
int FindForward(const std::uint8_t* row, int from, int end, std::uint8_t value) {
    int x = from;
    if constexpr (kWordScan) {
        for (; x + kWord_px <= end; x += kWord_px)
            if (const std::uint64_t word = WordOf(row + x, value); word != 0) return x + std::countr_zero(word) / 8;
    }
    for (; x < end; ++x)
        if (row[x] == value) return x;
    return end;
}

// The last x in [begin, end) whose byte is `value`, or begin - 1.
int FindBackward(const std::uint8_t* row, int begin, int end, std::uint8_t value) {
    int x = end;
    if constexpr (kWordScan) {
        for (; x - kWord_px >= begin; x -= kWord_px)
            if (const std::uint64_t word = WordOf(row + x - kWord_px, value); word != 0)
                return x - 1 - std::countl_zero(word) / 8;
    }
    for (; x > begin; --x)
        if (row[x - 1] == value) return x - 1;
    return begin - 1;
}

}  // namespace

// A span fill: each pixel taken from the stack grows into the whole run of
// its row, and the rows above and below get one stack entry per run still to
// do. The stack is explicit, so a large region needs no deep recursion.
//
// Where the fill may not go is kept in a map of its own, made from the frame
// before anything is painted: the border colour, and each run once it is
// done. The frame cannot tell this by itself, since a pattern paints pixels
// black or even in the border colour, and those must count neither as the
// region nor as its border.
void GraphicsKernel::FloodFill(int x, int y, int border) {
    RequireGraphics();
    const auto borderColor = static_cast<std::uint8_t>(border & 0x0F);
    if (!FramePainter::OnFrame(x, y) || display_.Pixel(x, y) == borderColor) return;

    constexpr std::size_t kPixels = std::tuple_size_v<decltype(display_.frame)>;
    const auto mapStorage = std::make_unique_for_overwrite<std::uint8_t[]>(kPixels);
    std::uint8_t* const map = mapStorage.get();
    const std::uint8_t* const frame = display_.frame.data();
    for (std::size_t i = 0; i < kPixels; ++i) map[i] = frame[i] == borderColor ? 1 : 0;

    struct Seed {
        int x;
        int y;
    };
    std::vector<Seed> stack{{x, y}};
    while (!stack.empty()) {
        const Seed seed = stack.back();
        stack.pop_back();
        std::uint8_t* const row = &map[static_cast<std::size_t>(seed.y) * kFrameWidth_px];
        if (row[seed.x] != 0) continue;
        const int left = FindBackward(row, 0, seed.x, 1) + 1;
        const int right = FindForward(row, seed.x + 1, kFrameWidth_px, 1) - 1;
        std::memset(row + left, 1, static_cast<std::size_t>(right - left + 1));
        state_->fill.PaintSpan(&display_.Pixel(0, seed.y), left, right, seed.y);
        for (const int next : {seed.y - 1, seed.y + 1}) {
            if (next < 0 || next >= kFrameHeight_px) continue;
            const std::uint8_t* const nextRow = &map[static_cast<std::size_t>(next) * kFrameWidth_px];
            for (int px = left; (px = FindForward(nextRow, px, right + 1, 0)) <= right;) {
                stack.push_back({px, next});
                px = FindForward(nextRow, px + 1, right + 1, 1);
            }
        }
    }
}

}  // namespace duvo
