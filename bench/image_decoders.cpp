/*
 * Turns the bytes of one kitty or sixel image back into RGB pixels for comparison with the
 * expected frame. DecodeKitty gathers the payload of all chunks, undoes base64 and optional zlib
 * compression, and then passes the data on as PNG or as raw pixels. DecodeSixel leaves the parsing
 * to libsixel and looks up each pixel's colour in the returned palette. Bytes that don't decode
 * give an empty optional, while SixelShows does the comparison that has to allow for rounding.
 */
#include "bench/image_decoders.h"

#include <png.h>
#include <sixel.h>
#include <zlib.h>

#include <cstdlib>
#include <map>
#include <string>

namespace duvo::bench {
namespace {

// Shifts in six bits per digit and takes a byte out once eight are waiting. "TWE=" gives 77 after
// the second digit (1238 >> 4) and 97 after the third, and the two bits left over are dropped.
// Anything outside the alphabet, even a space or line break, rejects the whole text.
std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view text) {
    static constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') break;
        const std::size_t digit = kDigits.find(c);
        if (digit == std::string_view::npos) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(digit);
        count += 6;
        if (count >= 8) {
            count -= 8;
            // The cast keeps the low eight bits; older bits still standing above them were already
            // written out.
            bytes.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    return bytes;
}

// libpng converts whatever the PNG holds, palette images included, to 8-bit RGB and writes it
// straight into the vector. That relies on Rgb being exactly three bytes, red first.
std::optional<RgbPicture> FromPng(const std::vector<std::uint8_t>& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    RgbPicture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    // The size is known only after the header has been read, and the buffer must be that large
    // before the read is finished.
    picture.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) return std::nullopt;
    return picture;
}

// The byte count must match exactly: 2 x 2 pixels of four channels need 16 bytes, so 3 or 17 are
// refused. Of four channels the last, alpha, is ignored.
std::optional<RgbPicture> FromRaw(const std::vector<std::uint8_t>& bytes, int width_px, int height_px, int channels) {
    RgbPicture picture{width_px, height_px, {}};
    const std::size_t count = static_cast<std::size_t>(width_px) * static_cast<std::size_t>(height_px);
    if (width_px <= 0 || height_px <= 0 || bytes.size() != count * static_cast<std::size_t>(channels)) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* pixel = &bytes[i * static_cast<std::size_t>(channels)];
        picture.pixels.push_back(Rgb{pixel[0], pixel[1], pixel[2]});
    }
    return picture;
}

// Succeeds only if the data unpacks to exactly `size` bytes. uncompress fails when the buffer is
// too small, and the length it stores shows when the data was shorter.
std::optional<std::vector<std::uint8_t>> Inflate(const std::vector<std::uint8_t>& compressed, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    uLongf length = size;
    if (uncompress(bytes.data(), &length, compressed.data(), compressed.size()) != Z_OK || length != size)
        return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<RgbPicture> DecodeKitty(std::string_view bytes) {
    constexpr std::string_view kStart = "\x1b_G";
    constexpr std::string_view kEnd = "\x1b\\";
    std::map<std::string, std::string> keys;  // from the first chunk, which says what the image is
    // Each chunk's base64 stands alone (chafa pads every chunk).
    std::vector<std::uint8_t> data;
    // Text between chunks is skipped, but a chunk without its terminator rejects everything, since
    // its payload may be cut short.
    for (std::size_t at = bytes.find(kStart); at != std::string_view::npos; at = bytes.find(kStart, at)) {
        const std::size_t end = bytes.find(kEnd, at);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view chunk = bytes.substr(at + kStart.size(), end - at - kStart.size());
        at = end + kEnd.size();
        const std::size_t semicolon = chunk.find(';');
        const std::string_view control = chunk.substr(0, semicolon);
        // Keys are replaced until a chunk with an "a" key has been seen. Later chunks then can't
        // overwrite the format and size.
        if (keys.empty() || keys.count("a") == 0) {
            keys.clear();
            // "a=T,f=100" is read as the pairs at 0 and 4. The last pair has no comma, so min puts
            // its end at 9, and `from` becomes 10, which ends the loop.
            for (std::size_t from = 0; from <= control.size();) {
                const std::size_t comma = std::min(control.find(',', from), control.size());
                const std::string_view pair = control.substr(from, comma - from);
                if (const std::size_t equals = pair.find('='); equals != std::string_view::npos)
                    keys[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
                from = comma + 1;
            }
        }
        if (semicolon == std::string_view::npos) continue;
        const std::optional<std::vector<std::uint8_t>> part = FromBase64(chunk.substr(semicolon + 1));
        if (!part) return std::nullopt;
        data.insert(data.end(), part->begin(), part->end());
    }
    if (data.empty()) return std::nullopt;
    // Without an "f" key the protocol's default is 32, raw RGBA.
    const std::string format = keys.count("f") ? keys["f"] : "32";
    // A missing size reads as 0, which FromRaw refuses; a PNG carries its own size and doesn't use
    // these.
    const int width_px = std::atoi(keys["s"].c_str());
    const int height_px = std::atoi(keys["v"].c_str());
    const int channels = format == "24" ? 3 : 4;
    if (keys["o"] == "z") {
        if (format == "100") return std::nullopt;  // not used by anyone here
        const std::optional<std::vector<std::uint8_t>> inflated =
            Inflate(data, static_cast<std::size_t>(width_px) * static_cast<std::size_t>(height_px) *
                              static_cast<std::size_t>(channels));
        if (!inflated) return std::nullopt;
        data = *inflated;
    }
    if (format == "100") return FromPng(data);
    return FromRaw(data, width_px, height_px, channels);
}

std::optional<RgbPicture> DecodeSixel(std::string_view bytes) {
    // A copy, because libsixel takes a pointer to bytes that aren't const.
    std::string copy(bytes);
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    int width_px = 0, height_px = 0, colours = 0;
    if (SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(copy.data()), static_cast<int>(copy.size()),
                                      &pixels, &width_px, &height_px, &palette, &colours, nullptr)))
        return std::nullopt;
    RgbPicture picture{width_px, height_px, {}};
    for (int i = 0; i < width_px * height_px; ++i) {
        const int index = pixels[i];
        // The palette holds three bytes per colour. An index beyond its end is shown as black
        // instead of being looked up.
        picture.pixels.push_back(index < colours ? Rgb{palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]}
                                                 : Rgb{0, 0, 0});
    }
    // libsixel allocated both buffers with its default allocator, so they are released with free,
    // and only after the colours were copied out.
    std::free(pixels);
    std::free(palette);
    return picture;
}

// A channel of 170 is 66.7 percent, sent as 67 and read back as about 171, so plain equality would
// fail on an exact picture.
bool SixelShows(const RgbPicture& shown, const RgbPicture& expected) {
    // Whole percent is 2.55 of 255: rounding is off by at most 1.3.
    constexpr int kPercentRounding = 2;
    const auto near = [](int a, int b) { return a - b <= kPercentRounding && b - a <= kPercentRounding; };
    // Sizes are compared first, because the loop uses one index for both pixel lists.
    if (shown.width_px != expected.width_px || shown.height_px != expected.height_px) return false;
    for (std::size_t i = 0; i < shown.pixels.size(); ++i) {
        const Rgb& a = shown.pixels[i];
        const Rgb& b = expected.pixels[i];
        if (!near(a.red, b.red) || !near(a.green, b.green) || !near(a.blue, b.blue)) return false;
    }
    return true;
}

}  // namespace duvo::bench
