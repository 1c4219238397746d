#include <vector>

#include "platform/graphics/frame_painter.h"
#include "platform/graphics/graphics_state.h"

namespace duvo {

// A span fill: each pixel taken from the stack grows into the whole run of
// its row, and the rows above and below get one stack entry per run still to
// do. The stack is explicit, so a large region needs no deep recursion.
//
// What is done is kept in a mask rather than read back from the frame: a
// pattern paints pixels black or even in the border colour, and those must
// count neither as the region nor as its border.
void GraphicsKernel::FloodFill(int x, int y, int border) {
    RequireGraphics();
    const auto borderColor = static_cast<std::uint8_t>(border & 0x0F);
    if (!FramePainter::OnFrame(x, y) || display_.Pixel(x, y) == borderColor) return;

    std::vector<bool> done(static_cast<std::size_t>(kFrameWidth_px) * kFrameHeight_px, false);
    const auto isDone = [&](int px, int py) { return done[static_cast<std::size_t>(py) * kFrameWidth_px + px]; };
    const auto isOpen = [&](int px, int py) { return !isDone(px, py) && display_.Pixel(px, py) != borderColor; };
    struct Seed {
        int x;
        int y;
    };
    std::vector<Seed> stack{{x, y}};
    while (!stack.empty()) {
        const Seed seed = stack.back();
        stack.pop_back();
        if (!isOpen(seed.x, seed.y)) continue;
        int left = seed.x, right = seed.x;
        while (left > 0 && isOpen(left - 1, seed.y)) --left;
        while (right < kFrameWidth_px - 1 && isOpen(right + 1, seed.y)) ++right;
        for (int px = left; px <= right; ++px) {
            done[static_cast<std::size_t>(seed.y) * kFrameWidth_px + px] = true;
            display_.Pixel(px, seed.y) = state_->fill.ColorAt(px, seed.y);
        }
        for (const int row : {seed.y - 1, seed.y + 1}) {
            if (row < 0 || row >= kFrameHeight_px) continue;
            for (int px = left; px <= right; ++px) {
                if (isOpen(px, row) && (px == left || !isOpen(px - 1, row))) stack.push_back({px, row});
            }
        }
    }
}

}  // namespace duvo
