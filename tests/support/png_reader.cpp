/*
 * Reads a palette PNG with libpng's simplified interface in two stages: the header shows whether
 * there is a palette, then the pixels arrive as one index byte each, with the colours in a
 * separate table.
 */
#include "tests/support/png_reader.h"

#include <png.h>

#include <cstring>

namespace duvo::test {

std::optional<IndexedPng> ReadIndexedPng(const std::filesystem::path& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    // The format as read tells what the file holds: only a palette image
    // carries the colour-map flag.
    if ((image.format & PNG_FORMAT_FLAG_COLORMAP) == 0) {
        // The first stage has succeeded and holds memory, so leaving before the second must free
        // it.
        png_image_free(&image);
        return std::nullopt;
    }
    // Set before the buffers are sized, since both size macros work from this format.
    image.format = PNG_FORMAT_RGB_COLORMAP;
    IndexedPng png;
    png.width_px = static_cast<int>(image.width);
    png.height_px = static_cast<int>(image.height);
    png.indices.resize(PNG_IMAGE_SIZE(image));
    std::vector<png_byte> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, png.indices.data(), 0, colormap.data())) return std::nullopt;
    for (std::size_t entry = 0; entry < image.colormap_entries; ++entry)
        png.palette.push_back({colormap[entry * 3], colormap[entry * 3 + 1], colormap[entry * 3 + 2]});
    return png;
}

}  // namespace duvo::test
