/*
 * Sets the text style and draws strings, recording each string as well as painting it.
 * SetTextStyle changes the stored style only after its checks pass, so OutTextXY can count on a
 * chosen stroke font being registered. OutTextXY then takes the 8x8 bitmap path for the default
 * font and OutStrokedText for the others, both using the color held in the state.
 */
#include <algorithm>

#include "platform/fonts/default_font.h"
#include "platform/graphics/frame_painter.h"
#include "platform/graphics/graphics_state.h"

namespace duvo {

namespace {

constexpr int kMaxTextSize = 10;
constexpr int kLastFontNumber = static_cast<int>(FontNumber::Gothic);

}  // namespace

void GraphicsKernel::SetTextStyle(FontNumber font, int direction, int size) {
    const int number = static_cast<int>(font);
    // An enum value can come from a cast integer, so the range is checked before number is used as
    // an index.
    if (number < 0 || number > kLastFontNumber) {
        Fail(kGraphicsInvalidFontNumber);
        return;
    }
    if (font != FontNumber::Default && !state_->fonts[static_cast<std::size_t>(number)]) {
        Fail(kGraphicsFontNotFound);
        return;
    }
    if (direction != kHorizontalText) {
        Fail(kGraphicsError);
        return;
    }
    // A size out of range is adjusted without an error code: 0 becomes 1 and 12 becomes 10.
    state_->text = TextStyle{font, std::clamp(size, 1, kMaxTextSize)};
}

void GraphicsKernel::OutTextXY(int x, int y, std::string_view pcText) {
    RequireGraphics();
    // The record owns a copy because pcText only views the caller's characters. It is added before
    // drawing, so text that ends up off the screen is recorded too.
    display_.drawnTexts.push_back(
        DrawnText{x, y, static_cast<int>(state_->text.font), state_->text.size, state_->color, std::string(pcText)});
    if (state_->text.font == FontNumber::Default) {
        OutDefaultFontText(x, y, pcText);
    } else {
        OutStrokedText(x, y, pcText);
    }
}

// A character whose cell would not fit whole on the screen is left out (its
// place still taken), as the PC's own 8x8 text drawing did.
void GraphicsKernel::OutDefaultFontText(int x, int y, std::string_view pcText) {
    const Coord cell_px = Coord{8} * state_->text.size;
    const Coord top = y;
    Coord left = x;
    for (const char character : pcText) {
        // Two opposite corners settle the whole square. At size 2 a cell is 16 pixels wide, so on
        // a 640-pixel row left = 624 ends at 639 and fits, while 625 does not.
        const bool fits =
            FramePainter::OnFrame(left, top) && FramePainter::OnFrame(left + cell_px - 1, top + cell_px - 1);
        if (fits) {
            const Glyph8x8& glyph = DefaultFontGlyph(static_cast<std::uint8_t>(character));
            for (int row = 0; row < 8; ++row)
                for (int column = 0; column < 8; ++column) {
                    // Bit 7 is the leftmost column. Clear bits are skipped, so what was drawn
                    // behind the text stays visible.
                    if (!((glyph[static_cast<std::size_t>(row)] >> (7 - column)) & 1)) continue;
                    // Each set bit becomes a size by size block: at size 3, column 2 covers left +
                    // 6 to left + 8.
                    for (Coord py = 0; py < state_->text.size; ++py)
                        for (Coord px = 0; px < state_->text.size; ++px)
                            display_.Pixel(static_cast<int>(left + column * state_->text.size + px),
                                           static_cast<int>(top + row * state_->text.size + py)) = state_->color;
                }
        }
        left += cell_px;
    }
}

}  // namespace duvo
