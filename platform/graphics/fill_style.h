#pragma once

// What fills paint: a pattern and a colour.

#include <cstdint>

namespace duvo {

enum class FillPattern : int { Empty = 0, Solid = 1, Interleave = 9 };

struct FillStyle {
    FillPattern pattern = FillPattern::Solid;
    std::uint8_t color = 15;

    // Paints pixels left..right (inclusive, 0 <= left) of frame row y, whose
    // first pixel is at `row`. Patterns are anchored to the screen, not to
    // the shape being filled: pixel (x, y) gets the same colour whichever
    // fill reaches it.
    void PaintSpan(std::uint8_t* row, int left, int right, int y) const;
};

}  // namespace duvo
