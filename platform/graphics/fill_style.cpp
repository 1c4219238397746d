#include "platform/graphics/fill_style.h"

#include <algorithm>
#include <cstring>

namespace duvo {

namespace {

// Half the pixels, in pairs: rows alternately 11001100 and 00110011.
constexpr std::uint8_t kInterleave[8] = {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33};

}  // namespace

void FillStyle::PaintSpan(std::uint8_t* row, int left, int right, int y) const {
    if (left > right) return;
    switch (pattern) {
        case FillPattern::Empty:
            std::fill(row + left, row + right + 1, std::uint8_t{0});
            return;
        case FillPattern::Interleave: {
            // The row's 8 pixels once, then repeated along the span.
            const std::uint8_t bits = kInterleave[y % 8];
            std::uint8_t colours[8];
            // Bit 7 is the leftmost pixel: 0xCC puts the colour at x % 8 = 0, 1, 4 and 5.
            for (int i = 0; i < 8; ++i) colours[i] = (bits >> (7 - i)) & 1 ? color : 0;
            // Up to a multiple of 8, whole repeats, then the rest.
            int x = left;
            for (; x <= right && x % 8 != 0; ++x) row[x] = colours[x % 8];
            // x is a multiple of 8 here, so colours[0] lines up; a span 3..20 copies 8..15 and
            // leaves 16..20.
            for (; x + 8 <= right + 1; x += 8) std::memcpy(row + x, colours, sizeof colours);
            for (; x <= right; ++x) row[x] = colours[x % 8];
            return;
        }
        case FillPattern::Solid:
            break;
    }
    std::fill(row + left, row + right + 1, color);
}

}  // namespace duvo
