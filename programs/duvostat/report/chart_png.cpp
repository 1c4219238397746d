#include "programs/duvostat/report/chart_png.h"

#include <zopfli/zopfli.h>

#include <cstdlib>

#include "platform/pc_palette.h"
#include "platform/terminal/pixels/frame_scaling.h"
#include "platform/terminal/pixels/kitty_png.h"

namespace duvo::stat {

namespace {

// One pass in place of zopfli's 15: on the viewer's flat pictures that is
// within 3 % of its defaults' bytes in half their time (about 0.25 s
// against 0.55 s). At most 3 block splits would halve the time again but
// lose another 1 %, which leaves no margin to `zopflipng -m`'s 5 %.
constexpr int kZopfliIterations = 1;

std::vector<std::uint8_t> ZopfliZlib(std::span<const std::uint8_t> data) {
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = kZopfliIterations;
    unsigned char* compressed = nullptr;
    std::size_t size = 0;
    ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, data.data(), data.size(), &compressed, &size);
    std::vector<std::uint8_t> out(compressed, compressed + size);
    std::free(compressed);
    return out;
}

}  // namespace

std::optional<std::string> ChartPng(const PcDisplay& display) {
    const std::vector<std::uint8_t> png =
        EncodeIndexedPng(ScaleFrame(display, kFrameWidth_px, kFrameHeight_px), kPcPalette, ZopfliZlib);
    if (png.empty()) return std::nullopt;
    return std::string(png.begin(), png.end());
}

}  // namespace duvo::stat
