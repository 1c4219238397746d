#pragma once

// What a 640x200 graphics frame should look like, pixel by pixel, built up
// in the order a screen draws and then swept against a real frame. Each
// pixel holds the set of colours it may have: exact where the picture is
// known to the pixel, a few colours where only the kind of drawing is known
// (stroked-font text, the slanted edges of a 3-D bar). One sweep catches
// both missing and stray pixels.

#include <array>
#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/pc_display.h"

namespace duvo::test {

class FrameExpectation {
public:
    // Every pixel exactly `colour`, as InitGraph leaves the screen.
    explicit FrameExpectation(int colour = 0);

    // All of these clip at the screen's edges; corners are inclusive and may
    // come in any order.
    void FillExactly(int x1, int y1, int x2, int y2, int colour);
    void AlsoAllow(int x1, int y1, int x2, int y2, int colour);
    void OutlineExactly(int x1, int y1, int x2, int y2, int colour);

    // Default-font text: the set bits of each 8x8 glyph become `colour`, as
    // squares of `size` x `size` pixels, the clear bits stay as they were. A
    // character is drawn only if its whole cell is on the screen.
    void DefaultFontText(int x, int y, std::string_view text, int colour, int size = 1);

    // The colour set of one pixel, as a bit mask (bit c for colour c).
    std::uint16_t Allowed(int x, int y) const { return allowed_[Index(x, y)]; }

    // Success, or the number of pixels whose colour is not allowed, with the
    // first few listed.
    ::testing::AssertionResult Matches(const PcDisplay& display) const;

private:
    static std::size_t Index(int x, int y) { return static_cast<std::size_t>(y * kFrameWidth_px + x); }
    template <typename Change>
    void ForEachPixel(int x1, int y1, int x2, int y2, Change change);

    std::array<std::uint16_t, kFrameWidth_px * kFrameHeight_px> allowed_{};
};

}  // namespace duvo::test
