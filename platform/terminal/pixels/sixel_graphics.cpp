#include "platform/terminal/pixels/sixel_graphics.h"

#include <algorithm>
#include <array>

#include "platform/pc_palette.h"

namespace duvo {
namespace {

constexpr int kColours = 16;
constexpr int kBandRows = 6;
constexpr char kNoBits = '?';  // sixel characters are '?' + the six bits, top row lowest

// Sixel colours are whole percent of each channel.
int Percent(std::uint8_t channel) { return (channel * 100 + 127) / 255; }

// `count` sixels of `bits`, as a repeat where that is shorter.
void AppendRun(std::string& out, char sixel, int count) {
    if (count > 3) {
        out += '!';
        out += std::to_string(count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

// The sixels of one colour across a band, without the zero bits at its end:
// the next colour starts again from the left.
std::string Layer(const std::vector<std::uint8_t>& bits, int width_px) {
    std::string out;
    int end = width_px;
    while (end > 0 && bits[static_cast<std::size_t>(end - 1)] == 0) --end;
    for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && bits[static_cast<std::size_t>(x + run)] == bits[static_cast<std::size_t>(x)]) ++run;
        AppendRun(out, static_cast<char>(kNoBits + bits[static_cast<std::size_t>(x)]), run);
        x += run;
    }
    return out;
}

std::string Select(int colour) { return "#" + std::to_string(colour); }

}  // namespace

std::string EncodeSixel(const IndexedImage& image) {
    const int width_px = image.width_px;
    std::array<bool, kColours> used{};
    for (std::uint8_t pixel : image.pixels) used[pixel & 0x0F] = true;

    std::string out = "\x1bP0;1q\"1;1;" + std::to_string(width_px) + ";" + std::to_string(image.height_px);
    for (int colour = 0; colour < kColours; ++colour) {
        if (!used[static_cast<std::size_t>(colour)]) continue;
        const Rgb& rgb = kPcPalette[static_cast<std::size_t>(colour)];
        out += Select(colour) + ";2;" + std::to_string(Percent(rgb.red)) + ";" + std::to_string(Percent(rgb.green)) +
               ";" + std::to_string(Percent(rgb.blue));
    }

    // bits[colour][x]: the rows of the band where column x has that colour.
    std::array<std::vector<std::uint8_t>, kColours> bits;
    for (auto& layer : bits) layer.resize(static_cast<std::size_t>(width_px));
    // The colours of the band before: only their layers need clearing.
    std::array<bool, kColours> inBand{};
    inBand.fill(true);
    for (int top = 0; top < image.height_px; top += kBandRows) {
        const int rows = std::min(kBandRows, image.height_px - top);
        for (int colour = 0; colour < kColours; ++colour) {
            auto& layer = bits[static_cast<std::size_t>(colour)];
            if (inBand[static_cast<std::size_t>(colour)]) std::fill(layer.begin(), layer.end(), 0);
        }
        inBand.fill(false);
        for (int row = 0; row < rows; ++row) {
            const std::uint8_t* pixels = &image.pixels[static_cast<std::size_t>(top + row) * static_cast<std::size_t>(width_px)];
            const auto bit = static_cast<std::uint8_t>(1 << row);
            for (int x = 0; x < width_px; ++x) {
                const int colour = pixels[x] & 0x0F;
                inBand[static_cast<std::size_t>(colour)] = true;
                bits[static_cast<std::size_t>(colour)][static_cast<std::size_t>(x)] |= bit;
            }
        }

        // A colour not in the band has no layer (its bits are all zero).
        std::array<std::string, kColours> layers;
        std::size_t total = 0;
        for (int colour = 0; colour < kColours; ++colour) {
            if (!inBand[static_cast<std::size_t>(colour)]) continue;
            layers[static_cast<std::size_t>(colour)] = Layer(bits[static_cast<std::size_t>(colour)], width_px);
            if (!layers[static_cast<std::size_t>(colour)].empty())
                total += Select(colour).size() + layers[static_cast<std::size_t>(colour)].size() + 1;
        }
        // The colour under the band costs one run instead of its own layer.
        std::string under;
        AppendRun(under, static_cast<char>(kNoBits + (1 << rows) - 1), width_px);
        int ground = -1;
        std::size_t least = 0;
        for (int colour = 0; colour < kColours; ++colour) {
            const std::string& layer = layers[static_cast<std::size_t>(colour)];
            if (layer.empty()) continue;
            const std::size_t cost = total - layer.size() + under.size();
            if (ground < 0 || cost < least) {
                ground = colour;
                least = cost;
            }
        }
        if (top > 0) out += '-';
        out += Select(ground) + under;
        for (int colour = 0; colour < kColours; ++colour) {
            const std::string& layer = layers[static_cast<std::size_t>(colour)];
            if (colour == ground || layer.empty()) continue;
            out += '$' + Select(colour) + layer;
        }
    }
    out += "\x1b\\";
    return out;
}

}  // namespace duvo
