#pragma once

// The PC's screen as the window shows it: a 640x400 picture in exact colours.
//
// Text mode draws the 80x25 cells with the VGA 8x16 font, so one cell is 8x16
// pixels. Graphics mode shows the 640x200 frame with every row doubled. Both
// fill the same 640x400 picture, so everything after this step (scaling,
// letterboxing) is the same for both modes.
//
// The picture is plain data: no SDL here, so tests check it pixel by pixel.

#include <cstdint>
#include <vector>

#include "platform/pc_display.h"

namespace duvo {

inline constexpr int kScreenWidth_px = 640;
inline constexpr int kScreenHeight_px = 400;
inline constexpr int kTextCellWidth_px = 8;
inline constexpr int kTextCellHeight_px = 16;
// The VGA's underline cursor covers these scan lines of its 16-line cell.
inline constexpr int kCursorFirstLine_px = 13;
inline constexpr int kCursorLastLine_px = 14;

// 0x00RRGGBB, the layout SDL calls RGB888, so a row can be handed to SDL as is.
using RgbPixel = std::uint32_t;

inline constexpr RgbPixel PackRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return (RgbPixel{red} << 16) | (RgbPixel{green} << 8) | RgbPixel{blue};
}

// The colour of PC colour number `color` (counted modulo 16).
RgbPixel PcColor(int color);

struct RgbImage {
    int width_px = 0;
    int height_px = 0;
    std::vector<RgbPixel> pixels;  // rows top first, no padding

    RgbImage() = default;
    RgbImage(int width, int height) : width_px(width), height_px(height), pixels(std::size_t(width) * height) {}

    RgbPixel& At(int x, int y) { return pixels[std::size_t(y) * width_px + x]; }
    RgbPixel At(int x, int y) const { return pixels[std::size_t(y) * width_px + x]; }

    friend bool operator==(const RgbImage&, const RgbImage&) = default;
};

// The hardware cursor blinks; the caller keeps the time and says which half
// of the blink this picture is in.
enum class CursorPhase { Shown, Hidden };

// The 640x400 picture of `display`. In text mode the cursor, when shown and
// on the screen, is an underline in its cell's foreground colour; graphics
// mode has no cursor.
RgbImage ComposeScreen(const PcDisplay& display, CursorPhase cursor);

}  // namespace duvo
