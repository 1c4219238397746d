#include "bench/graphics_rows.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bench/chafa_anchor.h"
#include "bench/image_decoders.h"
#include "platform/terminal/frame_scaling.h"
#include "platform/terminal/kitty_graphics.h"
#include "platform/terminal/kitty_png.h"
#include "platform/terminal/sixel_graphics.h"

namespace duvo::bench {
namespace {

// Two pixels to a byte.
constexpr double kRawFrame_bytes = kFrameWidth_px * kFrameHeight_px / 2.0;

using Decoder = std::function<std::optional<RgbPicture>(std::string_view)>;
using Comparison = std::function<bool(const RgbPicture&, const RgbPicture&)>;

bool Equal(const RgbPicture& shown, const RgbPicture& expected) { return shown == expected; }

RgbPicture ColoursOf(const IndexedImage& image) {
    RgbPicture picture{image.width_px, image.height_px, {}};
    for (std::uint8_t index : image.pixels) picture.pixels.push_back(kPcPalette[index & 0x0F]);
    return picture;
}

struct Encoded {
    std::size_t bytes = 0;
    bool exact = false;
};

Encoded Check(const std::string& bytes, const Decoder& decode, const Comparison& same, const RgbPicture& expected) {
    const std::optional<RgbPicture> shown = decode(bytes);
    return Encoded{bytes.size(), shown && same(*shown, expected)};
}

std::string Described(const Encoded& encoded) {
    return FormatBytes(static_cast<double>(encoded.bytes)) + (encoded.exact ? " (exact)" : " (not exact)");
}

TableRow RowOf(const std::string& measure, const Encoded& ours, const Encoded& chafa) {
    const double bytes = static_cast<double>(ours.bytes);
    return TableRow{measure,
                    Described(ours),
                    "chafa " + Described(chafa),
                    FormatBytes(kRawFrame_bytes) + " (raw 4-bit)",
                    FormatRatio(bytes / static_cast<double>(chafa.bytes)) + " of chafa, " +
                        FormatRatio(bytes / kRawFrame_bytes) + " of raw",
                    "smallest, exact",
                    VerdictOf(ours.exact && ours.bytes < chafa.bytes && bytes < kRawFrame_bytes)};
}

}  // namespace

std::vector<TableRow> GraphicsRows(const SessionScreens& session) {
    std::vector<TableRow> rows;
    const std::pair<const char*, const PcDisplay*> screens[] = {{"title", &session.title}, {"chart", &session.chart}};
    for (const auto& [name, display] : screens) {
        const IndexedImage image = ScaleFrame(*display, kFrameWidth_px, kFrameHeight_px);
        const RgbPicture expected = ColoursOf(image);
        const std::string kitty = KittyPlaceImage(EncodeIndexedPng(image, kPcPalette), kTextColumns, kTextRows);
        rows.push_back(RowOf(std::string("Graphics: ") + name + ", kitty PNG",
                             Check(kitty, DecodeKitty, Equal, expected),
                             Check(ChafaImage(image, ChafaProtocol::Kitty), DecodeKitty, Equal, expected)));
        rows.push_back(RowOf(std::string("Graphics: ") + name + ", sixel",
                             Check(EncodeSixel(image), DecodeSixel, SixelShows, expected),
                             Check(ChafaImage(image, ChafaProtocol::Sixel), DecodeSixel, SixelShows, expected)));
    }
    return rows;
}

}  // namespace duvo::bench
