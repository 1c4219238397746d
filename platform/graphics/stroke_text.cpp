#include "platform/graphics/frame_painter.h"
#include "platform/graphics/graphics_state.h"

namespace duvo {

namespace {

// value / divisor rounded to the nearest integer, halves upwards; divisor > 0.
Coord RoundDiv(Coord value, Coord divisor) {
    const Coord twice = 2 * value + divisor, twiceDivisor = 2 * divisor;
    const Coord quotient = twice / twiceDivisor;
    return (twice % twiceDivisor != 0 && twice < 0) ? quotient - 1 : quotient;
}

}  // namespace

// Font units scale to pixels so that the cap line lands on row y and the
// baseline on row y + height - 1: a span of capHeight units becomes
// height - 1 pixels. The pen advances in font units and every glyph's origin
// is scaled from the total, so rounding never accumulates along the text.
void GraphicsKernel::OutStrokedText(int x, int y, std::string_view pcText) {
    const StrokeFontView& font = *state_->fonts[static_cast<std::size_t>(state_->text.font)];
    const Coord scaleNumerator = Coord{font.header.height_px} * state_->text.size - 1;
    const Coord scaleDenominator = font.header.capHeight_units;
    const auto toPixels = [&](Coord units) { return RoundDiv(units * scaleNumerator, scaleDenominator); };
    FramePainter painter(display_);
    Coord pen_units = 0;
    for (const char character : pcText) {
        const StrokeGlyph glyph = font.GlyphFor(static_cast<std::uint8_t>(character));
        bool penDown = false;
        Coord lastX = 0, lastY = 0;
        for (std::size_t i = 0; i < glyph.pointCount; ++i) {
            const StrokePoint point = font.Point(glyph.firstPoint + i);
            if (point.x_units == kPenUp) {
                penDown = false;
                continue;
            }
            const Coord px = x + toPixels(pen_units + point.x_units), py = y + toPixels(point.y_units);
            if (penDown) {
                painter.Line(lastX, lastY, px, py, state_->color);
            } else {
                painter.Plot(px, py, state_->color);
            }
            penDown = true;
            lastX = px;
            lastY = py;
        }
        pen_units += glyph.advance_units;
    }
}

}  // namespace duvo
