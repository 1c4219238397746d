#pragma once

// Clipped pixel, line and box drawing on the display's frame: the building
// blocks of the kernel's primitives.
//
// Coordinates are 64-bit so that callers can add offsets to any int (a bar's
// depth, a text's pen position) without overflow; everything off the frame
// is clipped pixel by pixel.

#include <cstdint>

#include "platform/graphics/fill_style.h"
#include "platform/pc_display.h"

namespace duvo {

using Coord = std::int64_t;

class FramePainter {
public:
    explicit FramePainter(PcDisplay& display) : display_(display) {}

    static bool OnFrame(Coord x, Coord y) { return x >= 0 && x < kFrameWidth_px && y >= 0 && y < kFrameHeight_px; }

    void Plot(Coord x, Coord y, std::uint8_t color);
    // Bresenham's line from (x0, y0) to (x1, y1), both ends included; ties go
    // to the pixel nearer the start.
    void Line(Coord x0, Coord y0, Coord x1, Coord y1, std::uint8_t color);
    // The outline of the box with inclusive corners left <= right, top <= bottom.
    void Outline(Coord left, Coord top, Coord right, Coord bottom, std::uint8_t color);
    // The box filled with the fill style; nothing when left > right or top > bottom.
    void Fill(Coord left, Coord top, Coord right, Coord bottom, const FillStyle& fill);

private:
    PcDisplay& display_;
};

}  // namespace duvo
