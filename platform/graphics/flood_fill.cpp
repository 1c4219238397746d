#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/graphics/frame_painter.h"
#include "platform/graphics/graphics_state.h"
#include "platform/pixel_words.h"

namespace duvo {

namespace {

// A row of the frame, seen by the fill: a pixel is closed if it has the
// border colour or the fill has done it already. The ends of runs are found
// a word of 8 pixels at a time, so a wide region costs an eighth of its
// pixels.
class FillRow {
public:
    FillRow(const std::uint8_t* pixels, const std::uint8_t* done, std::uint8_t border)
        : pixels_(pixels), done_(done), border_(border) {}

    bool Closed(int x) const { return done_[x] != 0 || pixels_[x] == border_; }

    // The first x in [from, end) that is closed (or open, when `closed` is
    // false), or end.
    int FindForward(int from, int end, bool closed) const {
        int x = from;
        if constexpr (kWordScan) {
            for (; x + kWord_px <= end; x += kWord_px)
                if (const std::uint64_t word = Matching(x, closed); word != 0) return x + std::countr_zero(word) / 8;
        }
        for (; x < end; ++x)
            if (Closed(x) == closed) return x;
        return end;
    }

    // The last x in [begin, end) that is closed (or open), or begin - 1.
    int FindBackward(int begin, int end, bool closed) const {
        int x = end;
        if constexpr (kWordScan) {
            for (; x - kWord_px >= begin; x -= kWord_px)
                if (const std::uint64_t word = Matching(x - kWord_px, closed); word != 0)
                    return x - 1 - std::countl_zero(word) / 8;
        }
        for (; x > begin; --x)
            if (Closed(x - 1) == closed) return x - 1;
        return begin - 1;
    }

private:
    static constexpr int kWord_px = 8;
    static constexpr bool kWordScan = std::endian::native == std::endian::little;

    // Byte i of the result is non-zero where pixel x + i is closed (or open).
    std::uint64_t Matching(int x, bool closed) const {
        const std::uint64_t closedBytes = EightPixels(done_ + x) | BytesEqual(EightPixels(pixels_ + x), border_) >> 7;
        return closed ? closedBytes : closedBytes ^ kEachByte;
    }

    const std::uint8_t* pixels_;
    const std::uint8_t* done_;
    std::uint8_t border_;
};

}  // namespace

// A span fill: each pixel taken from the stack grows into the whole run of
// its row, and the rows above and below get one stack entry per run still to
// do. The stack is explicit, so a large region needs no deep recursion.
//
// What is done is kept in a map of its own (a byte a pixel, 1 once done)
// rather than read back from the frame: a pattern paints pixels black or
// even in the border colour, and those must count neither as the region nor
// as its border.
void GraphicsKernel::FloodFill(int x, int y, int border) {
    RequireGraphics();
    const auto borderColor = static_cast<std::uint8_t>(border & 0x0F);
    if (!FramePainter::OnFrame(x, y) || display_.Pixel(x, y) == borderColor) return;

    const auto doneStorage = std::make_unique<std::uint8_t[]>(display_.frame.size());
    std::uint8_t* const done = doneStorage.get();
    const auto rowAt = [&](int row) {
        const std::size_t start = static_cast<std::size_t>(row) * kFrameWidth_px;
        return FillRow(display_.frame.data() + start, done + start, borderColor);
    };

    struct Seed {
        int x;
        int y;
    };
    std::vector<Seed> stack{{x, y}};
    while (!stack.empty()) {
        const Seed seed = stack.back();
        stack.pop_back();
        const FillRow row = rowAt(seed.y);
        if (row.Closed(seed.x)) continue;
        const int left = row.FindBackward(0, seed.x, true) + 1;
        const int right = row.FindForward(seed.x + 1, kFrameWidth_px, true) - 1;
        std::memset(done + static_cast<std::size_t>(seed.y) * kFrameWidth_px + left, 1,
                    static_cast<std::size_t>(right - left + 1));
        state_->fill.PaintSpan(&display_.Pixel(0, seed.y), left, right, seed.y);
        for (const int next : {seed.y - 1, seed.y + 1}) {
            if (next < 0 || next >= kFrameHeight_px) continue;
            const FillRow nextRow = rowAt(next);
            for (int px = left; (px = nextRow.FindForward(px, right + 1, false)) <= right;) {
                stack.push_back({px, next});
                px = nextRow.FindForward(px + 1, right + 1, true);
            }
        }
    }
}

}  // namespace duvo
