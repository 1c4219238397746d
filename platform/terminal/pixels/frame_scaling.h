#pragma once

// The graphics frame at the size of the terminal cells it covers.
//
// Scaling is nearest-neighbour at pixel centres: pixel (x, y) of the result
// shows frame pixel ((2x + 1) * 640 / (2 * width), (2y + 1) * 200 /
// (2 * height)), except that the result's first and last columns and rows
// always show the frame's, so a one-pixel border survives any shrink. With
// whole-number factors, as for 8x16 cells (1 by 2), every frame pixel becomes
// a block of the same size; otherwise some rows or columns are repeated once
// more than others. Colours stay the frame's colour numbers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_display.h"

namespace duvo {

struct IndexedImage {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint8_t> pixels;  // row by row from the top, PC colours 0-15

    std::uint8_t Pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y * width_px + x)]; }
};

// width_px and height_px are at least 1.
IndexedImage ScaleFrame(const PcDisplay& display, int width_px, int height_px);

// The frame as its runs of one colour, (length - 1, colour) pairs of at most
// 256 pixels each: the same frame gives the same bytes, and a different one
// different bytes. The screens are flat, so a few KB.
std::string FrameRuns(const GraphicsFrame& frame);

// Whether `frame` is the one whose FrameRuns are `runs`: the same answer as
// comparing them, without making the frame's runs.
bool FrameHasRuns(const GraphicsFrame& frame, std::string_view runs);

}  // namespace duvo
