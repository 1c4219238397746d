#pragma once

// Where the PC's picture goes in the window.
//
// The PC's screen was a 4:3 tube whatever the mode, so the 640x400 picture is
// shown at 4:3 (a 640x200 graphics pixel is 1:2.4, a text pixel 1:1.2), as
// large as the window allows, centred, with black bars on the other two sides.

namespace duvo {

struct PixelSize {
    int width_px = 0;
    int height_px = 0;

    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PixelRect {
    int x_px = 0;
    int y_px = 0;
    int width_px = 0;
    int height_px = 0;

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The smallest window that shows the 4:3 picture with square pixels.
inline constexpr PixelSize kBaseWindowSize{640, 480};

// The smallest the window may be made: below it the text's dots blur into
// each other.
inline constexpr PixelSize kMinimumWindowSize{320, 240};

// The largest whole multiple of 640x480 that fits `desktop` (the usable area,
// without panels): 1280x960 on a 1920x1080 desktop. A desktop too small for
// 640x480 gets the largest 4:3 size that fits, but no less than the minimum;
// an unknown one (0x0) gets 640x480.
PixelSize DefaultWindowSize(PixelSize desktop);

// The largest 4:3 rectangle that fits `window`, centred. Sizes are rounded
// down, so the picture never leaves the window; a window too small to hold
// a row of it gives an all-zero rectangle.
PixelRect LetterboxViewport(PixelSize window);

}  // namespace duvo
