/*
 * Keeps a 16-bit set of permitted colours for each pixel of a frame and checks a finished display
 * against those sets. The drawing calls come down to one clipped walk over a rectangle, which
 * either replaces a pixel's set or adds a colour to it. A replacement discards what earlier calls
 * permitted, so calls have to come in the order the picture is painted.
 */
#include "tests/support/frame_expectation.h"

#include <algorithm>
#include <sstream>

#include "platform/fonts/default_font.h"

namespace duvo::test {
namespace {

std::uint16_t Bit(int colour) { return static_cast<std::uint16_t>(1u << (colour & 0x0F)); }

// The length test puts a comma before every number but the first: a mask of 0x4002 has bits 1 and
// 14 set and gives "{1,14}".
std::string ColourSet(std::uint16_t mask) {
    std::string text = "{";
    for (int colour = 0; colour < 16; ++colour)
        if (mask & Bit(colour)) text += (text.size() > 1 ? "," : "") + std::to_string(colour);
    return text + "}";
}

}  // namespace

FrameExpectation::FrameExpectation(int colour) { allowed_.fill(Bit(colour)); }

// Each pair of corners is sorted before it is clipped. A rectangle wholly off the screen ends up
// with its bounds crossed, so neither edge needs a test of its own: x from 650 to 700 gives left
// 650 and right 639, and the inner loop never runs.
template <typename Change>
void FrameExpectation::ForEachPixel(int x1, int y1, int x2, int y2, Change change) {
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), kFrameWidth_px - 1);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), kFrameHeight_px - 1);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) change(allowed_[Index(x, y)]);
}

void FrameExpectation::FillExactly(int x1, int y1, int x2, int y2, int colour) {
    ForEachPixel(x1, y1, x2, y2, [&](std::uint16_t& mask) { mask = Bit(colour); });
}

void FrameExpectation::AlsoAllow(int x1, int y1, int x2, int y2, int colour) {
    ForEachPixel(x1, y1, x2, y2, [&](std::uint16_t& mask) { mask |= Bit(colour); });
}

void FrameExpectation::OutlineExactly(int x1, int y1, int x2, int y2, int colour) {
    FillExactly(x1, y1, x2, y1, colour);
    FillExactly(x1, y2, x2, y2, colour);
    FillExactly(x1, y1, x1, y2, colour);
    FillExactly(x2, y1, x2, y2, colour);
}

void FrameExpectation::DefaultFontText(int x, int y, std::string_view text, int colour, int size) {
    const int cell_px = kGraphicsCell_px * size;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int cellLeft = x + static_cast<int>(i) * cell_px;
        // Skips one character, not the rest of the text: with x = -8 and size 1 the first cell is
        // off the screen, but the second starts at 0 and is drawn.
        if (cellLeft < 0 || y < 0 || cellLeft + cell_px > kFrameWidth_px || y + cell_px > kFrameHeight_px) continue;
        const Glyph8x8& glyph = DefaultFontGlyph(static_cast<std::uint8_t>(text[i]));
        for (int row = 0; row < kGraphicsCell_px; ++row)
            for (int column = 0; column < kGraphicsCell_px; ++column)
                if ((glyph[static_cast<std::size_t>(row)] >> (7 - column)) & 1)
                    FillExactly(cellLeft + column * size, y + row * size, cellLeft + (column + 1) * size - 1,
                                y + (row + 1) * size - 1, colour);
    }
}

::testing::AssertionResult FrameExpectation::Matches(const PcDisplay& display) const {
    constexpr int kListed = 12;
    int wrong = 0;
    std::ostringstream listing;
    for (int y = 0; y < kFrameHeight_px; ++y) {
        for (int x = 0; x < kFrameWidth_px; ++x) {
            const std::uint8_t colour = display.Pixel(x, y);
            const std::uint16_t mask = allowed_[Index(x, y)];
            // The range test has to come first, because Bit keeps only the low four bits and would
            // take colour 16 for colour 0.
            if (colour < 16 && (mask & Bit(colour))) continue;
            if (wrong++ < kListed)
                listing << "\n  (" << x << ", " << y << ") is " << int{colour} << ", expected " << ColourSet(mask);
        }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ:" << listing.str();
}

}  // namespace duvo::test
