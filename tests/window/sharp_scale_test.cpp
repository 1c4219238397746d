#include "platform/window/sharp_scale.h"

#include <gtest/gtest.h>

#include "platform/window/window_geometry.h"

namespace duvo {
namespace {

TEST(WindowGeometry, DefaultSizeIsTheLargestMultipleOf640x480ThatFitsTheUsableArea) {
    struct Case {
        PixelSize desktop, expected;
    };
    const Case cases[] = {
        {{1920, 1080}, {1280, 960}},  {{1920, 1040}, {1280, 960}}, {{1280, 960}, {1280, 960}},
        {{1279, 1024}, {640, 480}},   {{1366, 768}, {640, 480}},   {{2560, 1440}, {1920, 1440}},
        {{3840, 2160}, {2560, 1920}}, {{800, 450}, {600, 450}},     {{0, 0}, {640, 480}},
        {{300, 200}, {320, 240}},
    };
    for (const Case& c : cases) {
        const PixelSize size = DefaultWindowSize(c.desktop);
        EXPECT_EQ(size, c.expected) << c.desktop.width_px << "x" << c.desktop.height_px << " gave " << size.width_px
                                    << "x" << size.height_px;
    }
}

TEST(WindowGeometry, ViewportIsTheLargestCentred4By3Rectangle) {
    struct Case {
        PixelSize window;
        PixelRect expected;
    };
    const Case cases[] = {
        {{1280, 960}, {0, 0, 1280, 960}},
        {{1920, 1080}, {240, 0, 1440, 1080}},  // full screen on a wide desktop: bars left and right
        {{1000, 1000}, {0, 125, 1000, 750}},   // a tall window: bars above and below
        {{1001, 751}, {0, 0, 1001, 750}},      // rounded down, never past the window
        {{641, 480}, {0, 0, 640, 480}},
        {{0, 0}, {}},
        {{1, 1}, {}},
        {{-5, 100}, {}},
    };
    for (const Case& c : cases) {
        const PixelRect rect = LetterboxViewport(c.window);
        EXPECT_EQ(rect, c.expected) << c.window.width_px << "x" << c.window.height_px << " gave " << rect.x_px
                                    << "," << rect.y_px << " " << rect.width_px << "x" << rect.height_px;
    }
}

TEST(SharpScale, FactorsAreTheWholePartOfTheScaleAndAtLeastOne) {
    struct Case {
        PixelSize target;
        PrescaleFactors expected;
    };
    const Case cases[] = {
        {{1280, 960}, {2, 2}},   // 2 across, 2.4 down
        {{1440, 1080}, {2, 2}},  // 2.25 and 2.7
        {{2560, 1920}, {4, 4}},  // 4 and 4.8
        {{1920, 1440}, {3, 3}},
        {{640, 480}, {1, 1}},
        {{320, 240}, {1, 1}},  // smaller than the picture: filtering only
    };
    for (const Case& c : cases) {
        const PrescaleFactors factors = PrescaleFactorsFor({640, 400}, c.target);
        EXPECT_EQ(factors, c.expected) << c.target.width_px << "x" << c.target.height_px << " gave "
                                       << factors.horizontal << "x" << factors.vertical;
    }
}

RgbImage Scaled(const RgbImage& source, PixelSize target) {
    const SharpBilinearScaler scaler({source.width_px, source.height_px}, target);
    RgbImage scaled(target.width_px, target.height_px);
    for (int y = 0; y < target.height_px; ++y) scaler.ScaleRow(source, y, &scaled.At(0, y));
    return scaled;
}

TEST(SharpScale, AWholeFactorRepeatsEachPixelAsABlock) {
    RgbImage source(2, 2);
    source.At(0, 0) = 0x112233;
    source.At(1, 0) = 0x445566;
    source.At(0, 1) = 0x778899;
    source.At(1, 1) = 0xAABBCC;

    const RgbImage scaled = Scaled(source, {6, 4});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(scaled.At(x, y), source.At(x / 3, y / 2)) << x << "," << y;
    EXPECT_EQ(Scaled(source, {2, 2}), source);
}

TEST(SharpScale, TheRemainingStepBlendsOnlyWhereTwoPixelsMeet) {
    // Four rows to nine: enlarged twice to eight, then filtered to nine. Each
    // source row keeps at least one exact row; only the rows whose centre
    // falls between two enlarged blocks of different rows blend.
    RgbImage source(1, 4);
    source.At(0, 0) = 0x000000;
    source.At(0, 1) = 0xFFFFFF;
    source.At(0, 2) = 0x000000;
    source.At(0, 3) = 0xFFFFFF;
    const RgbImage scaled = Scaled(source, {1, 9});
    const char expected[] = "kkgwgkgww";  // k black, w white, g a grey blend
    for (int y = 0; y < 9; ++y) {
        const RgbPixel p = scaled.At(0, y);
        const char shown = p == 0x000000 ? 'k' : p == 0xFFFFFF ? 'w' : 'g';
        EXPECT_EQ(shown, expected[y]) << "row " << y << " is " << std::hex << p;
        EXPECT_TRUE((p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == (p >> 16)) << "row " << y << " not grey";
    }
}

}  // namespace
}  // namespace duvo
