#pragma once

// Reading back what a terminal would show for the bytes of one image, so the
// graphics rows can say whether an encoding is exact, not only how long.
//
//   kitty: every APC G chunk's payload, joined and base64-decoded; f=100 is
//          a PNG, f=24 and f=32 raw RGB and RGBA of s x v pixels (o=z:
//          zlib-compressed first).
//   sixel: decoded by libsixel into its palette's colours. Sixel gives colours
//          in whole percent, so an exact sixel comes back within 2 of each
//          8-bit channel (SixelShows).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/pc_palette.h"

namespace duvo::bench {

struct RgbPicture {
    int width_px = 0;
    int height_px = 0;
    std::vector<Rgb> pixels;  // row by row from the top

    friend bool operator==(const RgbPicture&, const RgbPicture&) = default;
};

std::optional<RgbPicture> DecodeKitty(std::string_view bytes);
std::optional<RgbPicture> DecodeSixel(std::string_view bytes);

// Whether a decoded sixel picture is `expected`, to sixel's precision.
bool SixelShows(const RgbPicture& shown, const RgbPicture& expected);

}  // namespace duvo::bench
