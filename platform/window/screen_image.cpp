/*
 * Builds a picture of the display from nothing on each call and keeps no state between calls. The
 * display's mode picks the path: the graphics frame is drawn with its rows doubled, while text
 * cells are drawn through the font with the cursor on top. Both paths turn colour numbers into
 * packed pixels through the same palette lookup. The drawing helpers index the image by fixed cell
 * and frame sizes, so it has to be 640x400.
 */
#include "platform/window/screen_image.h"

#include "platform/fonts/vga_font.h"
#include "platform/pc_palette.h"

namespace duvo {
namespace {

void DrawTextCells(const PcDisplay& display, RgbImage& image) {
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const TextCell& cell = display.Cell(column, row);
            const Glyph8x16& glyph = VgaFontGlyph(cell.character);
            const RgbPixel foreground = PcColor(ForegroundOf(cell.attribute));
            const RgbPixel background = PcColor(BackgroundOf(cell.attribute));
            for (int line = 0; line < kTextCellHeight_px; ++line) {
                const std::uint8_t bits = glyph[static_cast<std::size_t>(line)];
                for (int x = 0; x < kTextCellWidth_px; ++x) {
                    // Bit 7 is the leftmost pixel, so a glyph line of 0x80 sets only x = 0.
                    const bool set = (bits >> (7 - x)) & 1;
                    image.At(column * kTextCellWidth_px + x, row * kTextCellHeight_px + line) =
                        set ? foreground : background;
                }
            }
        }
    }
}

void DrawCursor(const PcDisplay& display, RgbImage& image) {
    const int column = display.cursorColumn;
    const int row = display.cursorRow;
    // Tested before the cell is read, because a position off the screen has no cell to take a
    // colour from.
    if (column < 0 || column >= kTextColumns || row < 0 || row >= kTextRows) return;
    const RgbPixel color = PcColor(ForegroundOf(display.Cell(column, row).attribute));
    for (int line = kCursorFirstLine_px; line <= kCursorLastLine_px; ++line)
        for (int x = 0; x < kTextCellWidth_px; ++x)
            image.At(column * kTextCellWidth_px + x, row * kTextCellHeight_px + line) = color;
}

// A 640x200 pixel is twice as tall as it is wide on the 4:3 screen, so each
// frame row fills two picture rows.
void DrawFrame(const PcDisplay& display, RgbImage& image) {
    for (int y = 0; y < kFrameHeight_px; ++y) {
        for (int x = 0; x < kFrameWidth_px; ++x) {
            const RgbPixel color = PcColor(display.Pixel(x, y));
            // The last frame row, 199, lands on picture rows 398 and 399.
            image.At(x, 2 * y) = color;
            image.At(x, 2 * y + 1) = color;
        }
    }
}

}  // namespace

RgbPixel PcColor(int color) {
    const Rgb& rgb = kPcPalette[static_cast<std::size_t>(color & 0x0F)];
    return PackRgb(rgb.red, rgb.green, rgb.blue);
}

RgbImage ComposeScreen(const PcDisplay& display, CursorPhase cursor) {
    RgbImage image(kScreenWidth_px, kScreenHeight_px);
    if (display.mode == DisplayMode::Graphics) {
        DrawFrame(display, image);
        return image;
    }
    DrawTextCells(display, image);
    // The cursor has to come after the cells, which would paint over it.
    if (cursor == CursorPhase::Shown) DrawCursor(display, image);
    return image;
}

}  // namespace duvo
