#pragma once

// Sharp-bilinear scaling.
//
// Nearest-neighbour scaling by a non-integer factor makes some source rows
// one output row taller than others; plain linear scaling blurs every edge.
// Sharp-bilinear is the picture first enlarged by whole factors, each source
// pixel becoming a block of identical pixels, and then filtered linearly over
// the small remaining step to the final size. Every source pixel keeps a
// sharp, evenly sized core, and only its border blends.
//
// The scaler computes that result directly, a row at a time, so the
// enlarged picture (4 MB at 1280x800) never exists in memory.
//
// Usage: SharpBilinearScaler scaler(picture size, target size); then for
// each target row, scaler.ScaleRow(picture, row, out).

#include <vector>

#include "platform/window/screen_image.h"
#include "platform/window/window_geometry.h"

namespace duvo {

struct PrescaleFactors {
    int horizontal = 1;
    int vertical = 1;

    friend bool operator==(const PrescaleFactors&, const PrescaleFactors&) = default;
};

// The whole part of the scale from `source` to `target` along each axis, at
// least 1 (a picture shown smaller than its size is only filtered).
PrescaleFactors PrescaleFactorsFor(PixelSize source, PixelSize target);

class SharpBilinearScaler {
public:
    SharpBilinearScaler(PixelSize source, PixelSize target);

    // Row `targetRow` of the scaled picture: target.width_px pixels into `out`.
    void ScaleRow(const RgbImage& source, int targetRow, RgbPixel* out) const;

private:
    // One output pixel along an axis: the two source pixels it lies between
    // and the weight of the second, in 256ths.
    struct Tap {
        int first;
        int second;
        int secondWeight;
    };
    static std::vector<Tap> TapsFor(int sourceSize, int targetSize, int factor);

    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
};

}  // namespace duvo
