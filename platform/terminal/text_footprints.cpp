#include "platform/terminal/text_footprints.h"

#include <algorithm>
#include <array>
#include <optional>

namespace duvo {
namespace {

// The capitals' height of each font at size 1 (the graphics kernel's
// SetTextStyle: Triplex is 18 pixels high at size 1, Small 6 at size 3).
constexpr std::array<int, 5> kFontHeight_px = {8, 18, 2, 18, 18};
// A gap this wide (in font heights, and at least two cells) ends a stroked
// text: wider than two blanks, narrower than the space between the title's
// text and its frame.
constexpr int kGapAfterText_heights = 2;
constexpr int kMinGapAfterText_px = 2 * kGraphicsCell_px;

struct Box {
    int left, top, right, bottom;  // inclusive, on the frame
};

bool HasColourInColumn(const GraphicsFrame& frame, int x, int top, int bottom, std::uint8_t colour) {
    for (int y = top; y <= bottom; ++y)
        if ((frame[static_cast<std::size_t>(y * kFrameWidth_px + x)] & 0x0F) == colour) return true;
    return false;
}

std::optional<Box> Footprint(const DrawnText& text, const GraphicsFrame& frame) {
    // A text's point may be anywhere from INT_MIN to INT_MAX: the box is
    // worked out in 64 bits and then cut to the frame.
    const long long size = std::clamp(text.size, 1, 10);
    const auto colour = static_cast<std::uint8_t>(text.color % 16);
    const auto length = static_cast<long long>(text.text.size());
    const long long x = text.x_px, y = text.y_px;
    long long left = 0, top = 0, right = 0, bottom = 0;
    if (text.font == 0) {
        left = x;
        top = y;
        right = x + length * kGraphicsCell_px * size - 1;
        bottom = y + kGraphicsCell_px * size - 1;
    } else {
        const long long height_px = kFontHeight_px[static_cast<std::size_t>(std::clamp(text.font, 0, 4))] * size;
        top = std::max(y - height_px / 4, 0LL);
        bottom = std::min(y + height_px + height_px / 2, static_cast<long long>(kFrameHeight_px - 1));
        left = x - 2;
        right = left;
        const long long gap_px = std::max<long long>(kGapAfterText_heights * height_px, kMinGapAfterText_px);
        for (long long column = std::max(left, 0LL); column < kFrameWidth_px && column <= right + gap_px; ++column)
            if (top <= bottom && HasColourInColumn(frame, static_cast<int>(column), static_cast<int>(top),
                                                   static_cast<int>(bottom), colour))
                right = column;
    }
    left = std::max(left, 0LL);
    top = std::max(top, 0LL);
    right = std::min(right, static_cast<long long>(kFrameWidth_px - 1));
    bottom = std::min(bottom, static_cast<long long>(kFrameHeight_px - 1));
    if (left > right || top > bottom) return std::nullopt;
    return Box{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
}

}  // namespace

void EraseTexts(const PcDisplay& display, GraphicsFrame& frame) {
    for (const DrawnText& text : display.drawnTexts) {
        if (text.text.empty()) continue;
        const auto box = Footprint(text, frame);
        if (!box) continue;
        const auto colour = static_cast<std::uint8_t>(text.color % 16);
        std::array<int, 16> counts{};
        for (int y = box->top; y <= box->bottom; ++y)
            for (int x = box->left; x <= box->right; ++x)
                ++counts[frame[static_cast<std::size_t>(y * kFrameWidth_px + x)] & 0x0F];
        counts[colour] = 0;
        const auto background =
            static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
        for (int y = box->top; y <= box->bottom; ++y) {
            for (int x = box->left; x <= box->right; ++x) {
                std::uint8_t& pixel = frame[static_cast<std::size_t>(y * kFrameWidth_px + x)];
                if ((pixel & 0x0F) == colour) pixel = background;
            }
        }
    }
}

}  // namespace duvo
