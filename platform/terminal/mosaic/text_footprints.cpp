#include "platform/terminal/mosaic/text_footprints.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "platform/terminal/mosaic/cell_shapes.h"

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

// Bit 7 of each byte set where that pixel of the eight is in `colour`.
std::uint64_t InColour(std::uint64_t pixels, std::uint8_t colour) { return BytesEqual(pixels & kColourBits, colour); }

// Which columns have a pixel of `colour` in rows top..bottom, worked out
// for 64 columns at a time as they are asked for: a row at a time is eight
// words, where a column at a time is a pixel from each row.
class ColumnsInColour {
public:
    ColumnsInColour(const GraphicsFrame& frame, int top, int bottom, std::uint8_t colour)
        : frame_(frame), top_(top), bottom_(bottom), colour_(colour) {}

    bool Has(int column) {
        static_assert(kFrameWidth_px % kSpan_px == 0);
        if (column / kSpan_px != span_) {
            span_ = column / kSpan_px;
            found_ = {};
            for (int y = top_; y <= bottom_; ++y) {
                const std::uint8_t* pixels = frame_.data() + static_cast<std::ptrdiff_t>(y * kFrameWidth_px + span_ * kSpan_px);
                for (std::size_t word = 0; word < found_.size(); ++word)
                    found_[word] |= InColour(EightPixels(pixels + 8 * word), colour_);
            }
        }
        const int at = column % kSpan_px;
        return (found_[static_cast<std::size_t>(at / 8)] >> (8 * (at % 8) + 7)) & 1;
    }

private:
    static constexpr int kSpan_px = 64;
    const GraphicsFrame& frame_;
    int top_, bottom_;
    std::uint8_t colour_;
    int span_ = -1;
    std::array<std::uint64_t, kSpan_px / 8> found_{};
};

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
        if (top <= bottom) {
            ColumnsInColour columns(frame, static_cast<int>(top), static_cast<int>(bottom), colour);
            for (long long column = std::max(left, 0LL); column < kFrameWidth_px && column <= right + gap_px; ++column)
                if (columns.Has(static_cast<int>(column))) right = column;
        }
    }
    left = std::max(left, 0LL);
    top = std::max(top, 0LL);
    right = std::min(right, static_cast<long long>(kFrameWidth_px - 1));
    bottom = std::min(bottom, static_cast<long long>(kFrameHeight_px - 1));
    if (left > right || top > bottom) return std::nullopt;
    return Box{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
}

// Every pixel of `colour` in the box becomes `background`.
void Recolour(GraphicsFrame& frame, const Box& box, std::uint8_t colour, std::uint8_t background) {
    for (int y = box.top; y <= box.bottom; ++y) {
        std::uint8_t* pixels = frame.data() + static_cast<std::ptrdiff_t>(y * kFrameWidth_px);
        int x = box.left;
        for (; x + 8 <= box.right + 1; x += 8) {
            const std::uint64_t word = EightPixels(pixels + x), matching = InColour(word, colour);
            if (!matching) continue;
            const std::uint64_t bytes = (matching >> 7) * 0xFF;
            const std::uint64_t recoloured = (word & ~bytes) | (background * kEachByte & bytes);
            std::memcpy(pixels + x, &recoloured, sizeof recoloured);
        }
        for (; x <= box.right; ++x)
            if ((pixels[x] & 0x0F) == colour) pixels[x] = background;
    }
}

}  // namespace

std::array<int, 16> ColourCounts(const GraphicsFrame& frame, int left, int top, int right, int bottom) {
    std::array<int, 16> counts{};
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* pixels = frame.data() + static_cast<std::ptrdiff_t>(y * kFrameWidth_px);
        int x = left;
        for (; x + 8 <= right + 1; x += 8) {
            const std::uint64_t colours = EightPixels(pixels + x) & kColourBits;
            if (colours == (colours & 0x0F) * kEachByte) {  // eight of one colour
                counts[colours & 0x0F] += 8;
                continue;
            }
            for (int shift = 0; shift < 64; shift += 8) ++counts[(colours >> shift) & 0x0F];
        }
        for (; x <= right; ++x) ++counts[pixels[x] & 0x0F];
    }
    return counts;
}

const GraphicsFrame& FrameWithoutTexts(const PcDisplay& display, GraphicsFrame& scratch) {
    // The display's own frame serves until a text has a footprint on it.
    const GraphicsFrame* frame = &display.frame;
    for (const DrawnText& text : display.drawnTexts) {
        if (text.text.empty()) continue;
        const auto box = Footprint(text, *frame);
        if (!box) continue;
        if (frame != &scratch) {
            scratch = display.frame;
            frame = &scratch;
        }
        const auto colour = static_cast<std::uint8_t>(text.color % 16);
        std::array<int, 16> counts = ColourCounts(scratch, box->left, box->top, box->right, box->bottom);
        counts[colour] = 0;
        const auto background =
            static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
        Recolour(scratch, *box, colour, background);
    }
    return *frame;
}

}  // namespace duvo
