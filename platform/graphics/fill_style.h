#pragma once

// What fills paint: a pattern and a colour.

#include <cstdint>

#include "platform/graphics/graphics_kernel.h"

namespace duvo {

struct FillStyle {
    FillPattern pattern = FillPattern::Solid;
    std::uint8_t color = 15;

    // The colour the fill gives pixel (x, y): patterns are anchored to the
    // screen, not to the shape being filled.
    std::uint8_t ColorAt(int x, int y) const;
};

}  // namespace duvo
