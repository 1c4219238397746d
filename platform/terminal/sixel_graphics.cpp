/*
 * Encodes an indexed picture as sixel text: the PC palette and the pixels go into libsixel, which
 * hands its output in pieces to a callback that gathers them in one string.
 */
#include "platform/terminal/sixel_graphics.h"

#include <sixel.h>

#include <array>

#include "platform/pc_palette.h"

namespace duvo {
namespace {

// `out` is the string whose address sixel_output_new was given; returning `size` reports the whole
// piece as taken.
int AppendOutput(char* data, int size, void* out) {
    static_cast<std::string*>(out)->append(data, static_cast<std::size_t>(size));
    return size;
}

}  // namespace

std::string EncodeSixel(const IndexedImage& image) {
    // Three bytes a colour: colour 2 fills bytes 6 to 8.
    std::array<unsigned char, 3 * kPcPalette.size()> palette{};
    for (std::size_t i = 0; i < kPcPalette.size(); ++i) {
        palette[3 * i] = kPcPalette[i].red;
        palette[3 * i + 1] = kPcPalette[i].green;
        palette[3 * i + 2] = kPcPalette[i].blue;
    }
    std::string out;
    sixel_dither_t* dither = nullptr;
    sixel_output_t* output = nullptr;
    if (SIXEL_FAILED(sixel_dither_new(&dither, static_cast<int>(kPcPalette.size()), nullptr))) return {};
    if (SIXEL_FAILED(sixel_output_new(&output, AppendOutput, &out, nullptr))) {
        sixel_dither_unref(dither);
        return {};
    }
    // The pixels are palette indices already: nothing to quantize.
    sixel_dither_set_palette(dither, palette.data());
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    sixel_output_set_encode_policy(output, SIXEL_ENCODEPOLICY_SIZE);
    // libsixel wants a writable buffer.
    std::vector<unsigned char> pixels(image.pixels.begin(), image.pixels.end());
    const SIXELSTATUS status = sixel_encode(pixels.data(), image.width_px, image.height_px, 8, dither, output);
    sixel_output_unref(output);
    sixel_dither_unref(dither);
    // Checked only after both objects are released; pieces gathered before a failure are dropped.
    if (SIXEL_FAILED(status)) return {};
    return out;
}

}  // namespace duvo
