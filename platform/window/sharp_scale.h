#pragma once

// The integer half of sharp-bilinear scaling.
//
// Nearest-neighbour scaling by a non-integer factor makes some source rows
// one output row taller than others; plain linear scaling blurs every edge.
// So the picture is first enlarged by whole factors, each source pixel
// becoming a block of identical pixels, and only the small remaining step to
// the final size is filtered linearly (in the window, by SDL). Every source
// pixel then keeps a sharp, evenly sized core, and only its border blends.
//
// Usage: factors = PrescaleFactorsFor(picture size, viewport size); then
// Prescale(picture, factors); then stretch the result linearly to the
// viewport.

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

// `source` with every pixel repeated `factors.horizontal` times across and
// `factors.vertical` times down.
RgbImage Prescale(const RgbImage& source, PrescaleFactors factors);

}  // namespace duvo
