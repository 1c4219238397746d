#include "platform/terminal/kitty_png.h"

#include <png.h>

#include <cstring>

namespace duvo {

std::vector<std::uint8_t> EncodeIndexedPng(const IndexedImage& image, std::span<const Rgb> palette) {
    static_assert(sizeof(Rgb) == 3, "the palette is handed to libpng as packed RGB triples");
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width_px);
    png.height = static_cast<png_uint_32>(image.height_px);
    png.format = PNG_FORMAT_RGB_COLORMAP;
    // libpng picks the bit depth from the number of colours: 16 give 4 bits.
    png.colormap_entries = static_cast<png_uint_32>(palette.size());

    // The first call measures, the second writes.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), image.width_px, palette.data()))
        return {};
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), image.width_px, palette.data()))
        return {};
    bytes.resize(size);
    return bytes;
}

}  // namespace duvo
