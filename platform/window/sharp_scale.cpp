/*
 * Scales a picture by working out beforehand which two source pixels each output column and row
 * mixes, and in what proportion. The constructor fills both tables, and ScaleRow only reads them,
 * so rows can be asked for in any order. The picture given to ScaleRow must have the source size
 * the constructor got, because the tables hold indexes into it.
 */
#include "platform/window/sharp_scale.h"

#include <algorithm>
#include <cmath>

namespace duvo {
namespace {

// Adding 128 before the shift rounds to nearest: 0 and 255 at weight 128 give 32768 >> 8 = 128.
RgbPixel Blend(RgbPixel a, RgbPixel b, int weightOfB) {
    if (a == b || weightOfB == 0) return a;
    if (weightOfB == 256) return b;
    const auto channel = [&](int shift) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        return static_cast<RgbPixel>((ca * (256 - weightOfB) + cb * weightOfB + 128) >> 8) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

}  // namespace

PrescaleFactors PrescaleFactorsFor(PixelSize source, PixelSize target) {
    if (source.width_px <= 0 || source.height_px <= 0) return {};
    return {std::max(1, target.width_px / source.width_px), std::max(1, target.height_px / source.height_px)};
}

std::vector<SharpBilinearScaler::Tap> SharpBilinearScaler::TapsFor(int sourceSize, int targetSize, int factor) {
    std::vector<Tap> taps(static_cast<std::size_t>(std::max(targetSize, 0)));
    const int enlarged = sourceSize * factor;
    for (int t = 0; t < targetSize; ++t) {
        // The centre of output pixel t, in the enlarged picture's pixels.
        const double at = (t + 0.5) * enlarged / targetSize - 0.5;
        const double floorAt = std::floor(at);
        // Clamping keeps both neighbours inside the picture; past the last centre they are the
        // same pixel.
        const int first = std::clamp(static_cast<int>(floorAt), 0, enlarged - 1);
        const int second = std::min(first + 1, enlarged - 1);
        // Rounding can give 256, which Blend takes as wholly the second pixel.
        const int weight = at < 0 ? 0 : static_cast<int>(std::lround((at - floorAt) * 256));
        // Dividing by the factor leads back to the source pixel. From 640 to 1600 the factor is 2:
        // output 1 lies at 0.7, between two copies of source 0, and stays pure; output 2 lies at
        // 1.5 and mixes sources 0 and 1 at weight 128.
        taps[static_cast<std::size_t>(t)] = {first / factor, second / factor, weight};
    }
    return taps;
}

SharpBilinearScaler::SharpBilinearScaler(PixelSize source, PixelSize target) {
    const PrescaleFactors factors = PrescaleFactorsFor(source, target);
    columns_ = TapsFor(source.width_px, target.width_px, factors.horizontal);
    rows_ = TapsFor(source.height_px, target.height_px, factors.vertical);
}

void SharpBilinearScaler::ScaleRow(const RgbImage& source, int targetRow, RgbPixel* out) const {
    const Tap& row = rows_[static_cast<std::size_t>(targetRow)];
    const RgbPixel* upper = &source.pixels[static_cast<std::size_t>(row.first) * source.width_px];
    const RgbPixel* lower = &source.pixels[static_cast<std::size_t>(row.second) * source.width_px];
    for (const Tap& column : columns_) {
        const RgbPixel top = Blend(upper[column.first], upper[column.second], column.secondWeight);
        const RgbPixel bottom = Blend(lower[column.first], lower[column.second], column.secondWeight);
        *out++ = Blend(top, bottom, row.secondWeight);
    }
}

}  // namespace duvo
