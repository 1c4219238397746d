#include "platform/terminal/pixels/frame_scaling.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace duvo {
namespace {

int ScaledSource(int at, int size, int sourceSize) {
    // The first and last always show the frame's own edges: the screens'
    // borders are one pixel wide, and a shrink by more than half would skip
    // them.
    if (at == size - 1) return sourceSize - 1;
    if (at == 0) return 0;
    return static_cast<int>((2 * std::int64_t{at} + 1) * sourceSize / (2 * std::int64_t{size}));
}

}  // namespace

IndexedImage ScaleFrame(const PcDisplay& display, int width_px, int height_px) {
    IndexedImage image{width_px, height_px, {}};
    image.pixels.resize(static_cast<std::size_t>(width_px) * static_cast<std::size_t>(height_px));
    std::vector<int> sourceColumns(static_cast<std::size_t>(width_px));
    for (int x = 0; x < width_px; ++x)
        sourceColumns[static_cast<std::size_t>(x)] = ScaledSource(x, width_px, kFrameWidth_px);
    const auto width = static_cast<std::size_t>(width_px);
    int rowMade = -1;  // the source row of the row above
    for (int y = 0; y < height_px; ++y) {
        const int sourceRow = ScaledSource(y, height_px, kFrameHeight_px);
        std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(y) * width;
        if (sourceRow == rowMade) {
            // Scaled up: the row above again.
            std::copy_n(out - width, width, out);
            continue;
        }
        const std::uint8_t* source = &display.frame[static_cast<std::size_t>(sourceRow) * kFrameWidth_px];
        for (int sourceColumn : sourceColumns) *out++ = source[sourceColumn] & 0x0F;
        rowMade = sourceRow;
    }
    return image;
}

std::string FrameRuns(const GraphicsFrame& frame) {
    std::string runs;
    for (std::size_t at = 0; at < frame.size();) {
        std::size_t length = 1;
        while (length < 256 && at + length < frame.size() && frame[at + length] == frame[at]) ++length;
        runs += static_cast<char>(length - 1);
        runs += static_cast<char>(frame[at]);
        at += length;
    }
    return runs;
}

bool FrameHasRuns(const GraphicsFrame& frame, std::string_view runs) {
    // Each run is checked against a row of its colour; runs only as long as
    // FrameRuns makes them, or the same frame could have other runs.
    static const auto kFilled = [] {
        std::array<std::array<std::uint8_t, 256>, 16> filled{};
        for (std::size_t colour = 0; colour < filled.size(); ++colour) filled[colour].fill(static_cast<std::uint8_t>(colour));
        return filled;
    }();
    if (runs.size() % 2 != 0) return false;
    std::size_t at = 0;
    for (std::size_t i = 0; i < runs.size(); i += 2) {
        const std::size_t length = static_cast<std::uint8_t>(runs[i]) + std::size_t{1};
        const auto colour = static_cast<std::uint8_t>(runs[i + 1]);
        if (at + length > frame.size()) return false;
        const bool same = colour < kFilled.size()
                              ? std::memcmp(&frame[at], kFilled[colour].data(), length) == 0
                              : std::all_of(&frame[at], &frame[at] + length, [&](std::uint8_t pixel) { return pixel == colour; });
        if (!same) return false;
        at += length;
        // A run shorter than 256 ends where the colour changes.
        if (length < 256 && at < frame.size() && frame[at] == colour) return false;
    }
    return at == frame.size();
}

}  // namespace duvo
