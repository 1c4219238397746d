// The graphics rows call an encoding exact only if it decodes to the frame:
// the decoders must read back every colour and must notice one wrong pixel.

#include <gtest/gtest.h>

#include "bench/chafa_anchor.h"
#include "bench/image_decoders.h"
#include "platform/terminal/pixels/kitty_graphics.h"
#include "platform/terminal/pixels/kitty_png.h"
#include "platform/terminal/pixels/sixel_graphics.h"

namespace duvo::bench {
namespace {

// All 16 colours in stripes, so a swapped or shifted palette shows.
IndexedImage Stripes() {
    IndexedImage image{kTextColumns, kTextRows, {}};
    for (int y = 0; y < image.height_px; ++y)
        for (int x = 0; x < image.width_px; ++x) image.pixels.push_back(static_cast<std::uint8_t>((x + 3 * y) % 16));
    return image;
}

RgbPicture ColoursOf(const IndexedImage& image) {
    RgbPicture picture{image.width_px, image.height_px, {}};
    for (std::uint8_t index : image.pixels) picture.pixels.push_back(kPcPalette[index]);
    return picture;
}

TEST(ImageDecoders, ReadBackEveryColourAndNoticeOneWrongPixel) {
    const IndexedImage image = Stripes();
    RgbPicture expected = ColoursOf(image);
    const std::string kitty = KittyPlaceImage(EncodeIndexedPng(image, kPcPalette), kTextColumns, kTextRows);
    const std::string chafaKitty = ChafaImage(image, ChafaProtocol::Kitty);
    const std::string sixel = EncodeSixel(image);

    const auto png = DecodeKitty(kitty);
    const auto raw = DecodeKitty(chafaKitty);
    const auto sixels = DecodeSixel(sixel);
    ASSERT_TRUE(png && raw && sixels);
    EXPECT_EQ(*png, expected);
    EXPECT_EQ(*raw, expected);
    EXPECT_TRUE(SixelShows(*sixels, expected));

    expected.pixels[41] = kPcPalette[(image.pixels[41] + 8) % 16];
    EXPECT_NE(*png, expected);
    EXPECT_NE(*raw, expected);
    EXPECT_FALSE(SixelShows(*sixels, expected));
}

TEST(ImageDecoders, RejectWhatIsNoImage) {
    EXPECT_FALSE(DecodeKitty("plain text"));
    EXPECT_FALSE(DecodeKitty("\x1b_Ga=T,f=100;not base64!\x1b\\"));
    EXPECT_FALSE(DecodeKitty("\x1b_Ga=T,f=32,s=2,v=2;AAAA\x1b\\"));  // 3 bytes for 4 pixels
}

}  // namespace
}  // namespace duvo::bench
