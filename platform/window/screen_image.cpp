/*
 * Draws a PcDisplay into a new 640x400 picture in memory. ComposeScreen either doubles the rows of
 * the graphics frame or draws the character cells and then the cursor over them. Nothing is kept
 * between calls, so the same display and cursor phase give the same picture.
 */
#include "platform/window/screen_image.h"

#include <algorithm>

#include "platform/fonts/vga_font.h"
#include "platform/pc_palette.h"

namespace duvo {
namespace {

// The 16 colours once, not a palette lookup a pixel.
struct Colors {
    RgbPixel of[16];
    Colors() {
        for (int color = 0; color < 16; ++color) of[color] = PcColor(color);
    }
};

void DrawTextCells(const PcDisplay& display, const Colors& colors, RgbImage& image) {
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const TextCell& cell = display.Cell(column, row);
            const Glyph8x16& glyph = VgaFontGlyph(cell.character);
            // The masks keep both indexes inside the 16-entry table.
            const RgbPixel foreground = colors.of[ForegroundOf(cell.attribute) & 0x0F];
            const RgbPixel background = colors.of[BackgroundOf(cell.attribute) & 0x0F];
            for (int line = 0; line < kTextCellHeight_px; ++line) {
                const std::uint8_t bits = glyph[static_cast<std::size_t>(line)];
                RgbPixel* out = &image.At(column * kTextCellWidth_px, row * kTextCellHeight_px + line);
                // Bit 7 is the leftmost pixel: 0x81 lights the first and the last of the eight.
                for (int x = 0; x < kTextCellWidth_px; ++x) out[x] = (bits >> (7 - x)) & 1 ? foreground : background;
            }
        }
    }
}

// Must run after DrawTextCells, which would paint over it. A cursor outside the screen draws
// nothing; in row 24 it covers picture rows 397 and 398.
void DrawCursor(const PcDisplay& display, RgbImage& image) {
    const int column = display.cursorColumn;
    const int row = display.cursorRow;
    if (column < 0 || column >= kTextColumns || row < 0 || row >= kTextRows) return;
    const RgbPixel color = PcColor(ForegroundOf(display.Cell(column, row).attribute));
    for (int line = kCursorFirstLine_px; line <= kCursorLastLine_px; ++line)
        for (int x = 0; x < kTextCellWidth_px; ++x)
            image.At(column * kTextCellWidth_px + x, row * kTextCellHeight_px + line) = color;
}

// A 640x200 pixel is twice as tall as it is wide on the 4:3 screen, so each
// frame row fills two picture rows.
void DrawFrame(const PcDisplay& display, const Colors& colors, RgbImage& image) {
    for (int y = 0; y < kFrameHeight_px; ++y) {
        RgbPixel* top = &image.At(0, 2 * y);
        for (int x = 0; x < kFrameWidth_px; ++x) top[x] = colors.of[display.Pixel(x, y) & 0x0F];
        // Copies the finished row instead of looking its colours up again; frame row 199 fills
        // rows 398 and 399.
        std::copy(top, top + kFrameWidth_px, &image.At(0, 2 * y + 1));
    }
}

}  // namespace

RgbPixel PcColor(int color) {
    // The mask keeps any number within the palette: 17 gives colour 1.
    const Rgb& rgb = kPcPalette[static_cast<std::size_t>(color & 0x0F)];
    return PackRgb(rgb.red, rgb.green, rgb.blue);
}

RgbImage ComposeScreen(const PcDisplay& display, CursorPhase cursor) {
    RgbImage image(kScreenWidth_px, kScreenHeight_px);
    const Colors colors;
    if (display.mode == DisplayMode::Graphics) {
        DrawFrame(display, colors, image);
        return image;
    }
    DrawTextCells(display, colors, image);
    if (cursor == CursorPhase::Shown) DrawCursor(display, image);
    return image;
}

}  // namespace duvo
