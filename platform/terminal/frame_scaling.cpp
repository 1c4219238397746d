/*
 * Scales the frame to any size by taking the nearest source pixel at or before each target pixel,
 * without blending, so the result holds palette indices 0 to 15.
 */
#include "platform/terminal/frame_scaling.h"

namespace duvo {

IndexedImage ScaleFrame(const PcDisplay& display, int width_px, int height_px) {
    IndexedImage image{width_px, height_px, {}};
    image.pixels.resize(static_cast<std::size_t>(width_px) * static_cast<std::size_t>(height_px));
    // Every row uses the same columns, so they are worked out once: at width 1280, x = 5 reads
    // column 5 * 640 / 1280 = 2.
    std::vector<int> sourceColumns(static_cast<std::size_t>(width_px));
    for (int x = 0; x < width_px; ++x)
        sourceColumns[static_cast<std::size_t>(x)] = static_cast<int>(std::int64_t{x} * kFrameWidth_px / width_px);
    auto out = image.pixels.begin();
    for (int y = 0; y < height_px; ++y) {
        const int sourceRow = static_cast<int>(std::int64_t{y} * kFrameHeight_px / height_px);
        for (int sourceColumn : sourceColumns) *out++ = display.Pixel(sourceColumn, sourceRow) & 0x0F;
    }
    return image;
}

}  // namespace duvo
