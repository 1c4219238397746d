#include <algorithm>

#include "platform/graphics/frame_painter.h"
#include "platform/graphics/graphics_state.h"

namespace duvo {

namespace {

Coord FloorDiv(Coord value, Coord divisor) {
    const Coord quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

}  // namespace

void GraphicsKernel::Bar3D(int x1, int y1, int x2, int y2, int depth, Bar3DTop topFace) {
    RequireGraphics();
    const Coord left = std::min(x1, x2), right = std::max(x1, x2);
    const Coord top = std::min(y1, y2), bottom = std::max(y1, y2);
    // The back face is set off up and to the right, at the 4:3 slant of the
    // PC's 3-D bars: (8, 6) for a depth of 8.
    const Coord dx = depth, dy = FloorDiv(3 * Coord{depth}, 4);
    const std::uint8_t color = state_->color;

    FramePainter painter(display_);
    painter.Fill(left + 1, top + 1, right - 1, bottom - 1, state_->fill);
    painter.Outline(left, top, right, bottom, color);
    // The side: from the bottom-right corner back, then up the back edge.
    painter.Line(right, bottom, right + dx, bottom - dy, color);
    painter.Line(right + dx, bottom - dy, right + dx, top - dy, color);
    if (topFace == Bar3DTop::Drawn) {
        painter.Line(right, top, right + dx, top - dy, color);
        painter.Line(left, top, left + dx, top - dy, color);
        painter.Line(left + dx, top - dy, right + dx, top - dy, color);
    }
}

}  // namespace duvo
