#include "platform/window/sharp_scale.h"

#include <gtest/gtest.h>

#include "platform/window/window_geometry.h"

namespace duvo {
namespace {

TEST(WindowGeometry, DefaultSizeIsTheLargestMultipleOf640x480ThatFits) {
    struct Case {
        PixelSize desktop, expected;
    };
    const Case cases[] = {
        {{1920, 1080}, {1280, 960}},  {{1920, 1040}, {1280, 960}}, {{1280, 960}, {1280, 960}},
        {{1279, 1024}, {640, 480}},   {{1366, 768}, {640, 480}},   {{2560, 1440}, {1920, 1440}},
        {{3840, 2160}, {2560, 1920}}, {{800, 450}, {640, 480}},     {{0, 0}, {640, 480}},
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

TEST(SharpScale, PrescaleRepeatsEachPixelAsABlock) {
    RgbImage source(2, 2);
    source.At(0, 0) = 0x112233;
    source.At(1, 0) = 0x445566;
    source.At(0, 1) = 0x778899;
    source.At(1, 1) = 0xAABBCC;

    const RgbImage scaled = Prescale(source, {3, 2});
    ASSERT_EQ(scaled.width_px, 6);
    ASSERT_EQ(scaled.height_px, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(scaled.At(x, y), source.At(x / 3, y / 2)) << x << "," << y;
    EXPECT_EQ(Prescale(source, {1, 1}), source);
}

}  // namespace
}  // namespace duvo
