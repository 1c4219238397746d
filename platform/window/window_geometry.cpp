#include "platform/window/window_geometry.h"

#include <algorithm>

namespace duvo {

PixelSize DefaultWindowSize(PixelSize desktop) {
    // A desktop that gave no size says nothing about what fits.
    if (desktop.width_px <= 0 || desktop.height_px <= 0) return kBaseWindowSize;
    const int multiple =
        std::min(desktop.width_px / kBaseWindowSize.width_px, desktop.height_px / kBaseWindowSize.height_px);
    if (multiple >= 1) return {kBaseWindowSize.width_px * multiple, kBaseWindowSize.height_px * multiple};
    const PixelRect fitted = LetterboxViewport(desktop);
    return {std::max(fitted.width_px, kMinimumWindowSize.width_px),
            std::max(fitted.height_px, kMinimumWindowSize.height_px)};
}

PixelRect LetterboxViewport(PixelSize window) {
    const int width = window.width_px, height = window.height_px;
    if (width <= 0 || height <= 0) return {};
    // Compare 4:3 against the window's shape in integers: wider than 4:3
    // means bars left and right.
    const bool wider = width * 3 >= height * 4;
    const int pictureWidth = wider ? height * 4 / 3 : width;
    const int pictureHeight = wider ? height : width * 3 / 4;
    if (pictureWidth == 0 || pictureHeight == 0) return {};
    return {(width - pictureWidth) / 2, (height - pictureHeight) / 2, pictureWidth, pictureHeight};
}

}  // namespace duvo
