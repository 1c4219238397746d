#include "platform/window/sharp_scale.h"

#include <algorithm>

namespace duvo {

PrescaleFactors PrescaleFactorsFor(PixelSize source, PixelSize target) {
    if (source.width_px <= 0 || source.height_px <= 0) return {};
    return {std::max(1, target.width_px / source.width_px), std::max(1, target.height_px / source.height_px)};
}

RgbImage Prescale(const RgbImage& source, PrescaleFactors factors) {
    RgbImage scaled(source.width_px * factors.horizontal, source.height_px * factors.vertical);
    for (int y = 0; y < source.height_px; ++y) {
        // Widen one source row, then repeat it for the block's other rows.
        RgbPixel* const firstRow = &scaled.At(0, y * factors.vertical);
        for (int x = 0; x < source.width_px; ++x)
            std::fill_n(firstRow + x * factors.horizontal, factors.horizontal, source.At(x, y));
        for (int repeat = 1; repeat < factors.vertical; ++repeat)
            std::copy_n(firstRow, scaled.width_px, &scaled.At(0, y * factors.vertical + repeat));
    }
    return scaled;
}

}  // namespace duvo
