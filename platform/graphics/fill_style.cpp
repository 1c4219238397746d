#include "platform/graphics/fill_style.h"

#include "platform/graphics/graphics_state.h"

namespace duvo {

namespace {

// Half the pixels, in pairs: rows alternately 11001100 and 00110011.
constexpr std::uint8_t kInterleave[8] = {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33};

bool IsKnownPattern(FillPattern pattern) {
    return pattern == FillPattern::Empty || pattern == FillPattern::Solid || pattern == FillPattern::Interleave;
}

}  // namespace

std::uint8_t FillStyle::ColorAt(int x, int y) const {
    switch (pattern) {
        case FillPattern::Empty:
            return 0;
        case FillPattern::Interleave: {
            return (kInterleave[(y % 8 + 8) % 8] >> (7 - (x % 8 + 8) % 8)) & 1 ? color : 0;
        }
        case FillPattern::Solid:
            break;
    }
    return color;
}

void GraphicsKernel::SetColor(int color) { state_->color = static_cast<std::uint8_t>(color & 0x0F); }

void GraphicsKernel::SetFillStyle(FillPattern pattern, int color) {
    if (!IsKnownPattern(pattern)) {
        Fail(kGraphicsError);
        return;
    }
    state_->fill = FillStyle{pattern, static_cast<std::uint8_t>(color & 0x0F)};
}

}  // namespace duvo
