#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/graphics/frame_painter.h"
#include "platform/graphics/graphics_state.h"

namespace duvo {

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

    constexpr std::size_t kWidth = kFrameWidth_px;
    std::vector<std::uint8_t> closed(display_.frame.size());
    const std::uint8_t* const frame = display_.frame.data();
    for (std::size_t i = 0; i < closed.size(); ++i) closed[i] = frame[i] == borderColor;

    struct Seed {
        int x;
        int y;
    };
    std::vector<Seed> stack{{x, y}};
    while (!stack.empty()) {
        const Seed seed = stack.back();
        stack.pop_back();
        std::uint8_t* const row = &closed[static_cast<std::size_t>(seed.y) * kWidth];
        if (row[seed.x]) continue;
        int left = seed.x, right = seed.x;
        while (left > 0 && !row[left - 1]) --left;
        while (right < kFrameWidth_px - 1 && !row[right + 1]) ++right;
        std::fill(row + left, row + right + 1, std::uint8_t{1});
        state_->fill.PaintSpan(&display_.Pixel(0, seed.y), left, right, seed.y);
        for (const int next : {seed.y - 1, seed.y + 1}) {
            if (next < 0 || next >= kFrameHeight_px) continue;
            const std::uint8_t* const nextRow = &closed[static_cast<std::size_t>(next) * kWidth];
            for (int px = left; px <= right; ++px) {
                if (nextRow[px]) continue;
                stack.push_back({px, next});
                while (px < right && !nextRow[px + 1]) ++px;
            }
        }
    }
}

}  // namespace duvo
