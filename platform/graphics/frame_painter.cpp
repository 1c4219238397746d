#include "platform/graphics/frame_painter.h"

#include <algorithm>
#include <utility>


namespace duvo {

namespace {
__extension__ typedef unsigned __int128 Wide;
}  // namespace

void FramePainter::Plot(Coord x, Coord y, std::uint8_t color) {
    if (OnFrame(x, y)) display_.Pixel(static_cast<int>(x), static_cast<int>(y)) = color;
}

void FramePainter::Line(Coord x0, Coord y0, Coord x1, Coord y1, std::uint8_t color) {
    // Step along the longer axis ("major"); the other coordinate at step i is
    // the start's plus round(i * minorSpan / steps), a tie rounded towards the
    // start. Computing each step directly, rather than carrying Bresenham's
    // error term, lets the walk skip straight to the steps on the frame, so a
    // line thousands of pixels long costs no more than the part that shows.
    const bool xMajor = (x1 > x0 ? x1 - x0 : x0 - x1) >= (y1 > y0 ? y1 - y0 : y0 - y1);
    const Coord major0 = xMajor ? x0 : y0, major1 = xMajor ? x1 : y1;
    const Coord minor0 = xMajor ? y0 : x0, minor1 = xMajor ? y1 : x1;
    const Coord majorLimit = xMajor ? kFrameWidth_px : kFrameHeight_px;
    const Coord majorStep = major1 >= major0 ? 1 : -1, minorStep = minor1 >= minor0 ? 1 : -1;
    const auto steps = static_cast<std::uint64_t>((major1 - major0) * majorStep);
    const auto minorSpan = static_cast<std::uint64_t>((minor1 - minor0) * minorStep);
    // round(product / steps), a tie towards the start. Below 2^31 both ways a
    // step's product i * minorSpan fits 64 bits; spans reach 2^33 when a
    // bar's depth is added to an extreme corner, and it then needs more.
    const auto rounded = [steps](auto product) {
        return static_cast<Coord>(product / steps + (2 * (product % steps) > steps ? 1 : 0));
    };
    constexpr std::uint64_t kNarrowSpan = std::uint64_t{1} << 31;
    const bool narrow = steps <= kNarrowSpan && minorSpan <= kNarrowSpan;

    // The steps whose major coordinate is on the frame: major0 + i * majorStep in [0, majorLimit).
    Coord first = majorStep > 0 ? -major0 : major0 - (majorLimit - 1);
    Coord last = majorStep > 0 ? majorLimit - 1 - major0 : major0;
    first = std::max<Coord>(first, 0);
    last = std::min<Coord>(last, static_cast<Coord>(steps));
    for (Coord i = first; i <= last; ++i) {
        // Straight across or down (no minor span, a single point too), every
        // step is on the start's line.
        const Coord minorOffset = minorSpan == 0 ? 0
                                  : narrow       ? rounded(static_cast<std::uint64_t>(i) * minorSpan)
                                                 : rounded(static_cast<Wide>(i) * minorSpan);
        const Coord major = major0 + i * majorStep, minor = minor0 + minorOffset * minorStep;
        if (xMajor) {
            Plot(major, minor, color);
        } else {
            Plot(minor, major, color);
        }
    }
}

void FramePainter::Outline(Coord left, Coord top, Coord right, Coord bottom, std::uint8_t color) {
    Line(left, top, right, top, color);
    Line(left, bottom, right, bottom, color);
    Line(left, top, left, bottom, color);
    Line(right, top, right, bottom, color);
}

void FramePainter::Fill(Coord left, Coord top, Coord right, Coord bottom, const FillStyle& fill) {
    const Coord x0 = std::max<Coord>(left, 0), x1 = std::min<Coord>(right, kFrameWidth_px - 1);
    const Coord y0 = std::max<Coord>(top, 0), y1 = std::min<Coord>(bottom, kFrameHeight_px - 1);
    if (x0 > x1) return;
    for (Coord y = y0; y <= y1; ++y)
        fill.PaintSpan(&display_.Pixel(0, static_cast<int>(y)), static_cast<int>(x0), static_cast<int>(x1),
                       static_cast<int>(y));
}

}  // namespace duvo
