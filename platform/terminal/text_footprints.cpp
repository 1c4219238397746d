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
    const int size = std::clamp(text.size, 1, 10);
    const auto colour = static_cast<std::uint8_t>(text.color % 16);
    const auto length = static_cast<int>(text.text.size());
    Box box{};
    if (text.font == 0) {
        box = Box{text.x_px, text.y_px, text.x_px + length * kGraphicsCell_px * size - 1,
                  text.y_px + kGraphicsCell_px * size - 1};
    } else {
        const int height_px = kFontHeight_px[static_cast<std::size_t>(std::clamp(text.font, 0, 4))] * size;
        box.top = std::max(text.y_px - height_px / 4, 0);
        box.bottom = std::min(text.y_px + height_px + height_px / 2, kFrameHeight_px - 1);
        box.left = text.x_px - 2;
        box.right = box.left;
        const int gap_px = std::max(kGapAfterText_heights * height_px, kMinGapAfterText_px);
        for (int x = std::max(box.left, 0); x < kFrameWidth_px && x <= box.right + gap_px; ++x)
            if (box.top <= box.bottom && HasColourInColumn(frame, x, box.top, box.bottom, colour)) box.right = x;
    }
    box.left = std::max(box.left, 0);
    box.top = std::max(box.top, 0);
    box.right = std::min(box.right, kFrameWidth_px - 1);
    box.bottom = std::min(box.bottom, kFrameHeight_px - 1);
    if (box.left > box.right || box.top > box.bottom) return std::nullopt;
    return box;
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
