/*
 * Compresses a picture of palette indices into PNG bytes in memory with libpng's simplified API,
 * and can then put those bytes in a file. The frame functions only supply the display's size,
 * pixels and palette to the general ones. Writing goes through encoding, so a libpng error returns
 * before the file is touched.
 */
#include "platform/host/png_writer.h"

#include <png.h>

#include <cstring>

#include "platform/host/file_replacement.h"

namespace duvo {

std::optional<std::string> EncodeIndexedPng(int width_px, int height_px, std::span<const std::uint8_t> indices,
                                            std::span<const Rgb> palette, std::string& failure) {
    static_assert(sizeof(Rgb) == 3, "the palette is handed to libpng as packed RGB triples");
    png_image image;
    // libpng wants the struct cleared before use: a leftover `opaque` pointer or flag would be
    // read as real state.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_px);
    image.height = static_cast<png_uint_32>(height_px);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    // libpng picks the bit depth from the number of colours: 16 give 4 bits.
    image.colormap_entries = static_cast<png_uint_32>(palette.size());
    png_alloc_size_t size_bytes = 0;
    // A macro that takes the address itself, hence no & here. It runs the encoder with no buffer,
    // just to learn the size. The row stride is width_px because each index is one byte and rows
    // have no padding.
    if (!png_image_write_get_memory_size(image, size_bytes, 0, indices.data(), width_px, palette.data())) {
        failure = image.message;
        return std::nullopt;
    }
    std::string png(size_bytes, '\0');
    if (!png_image_write_to_memory(&image, png.data(), &size_bytes, 0, indices.data(), width_px, palette.data())) {
        failure = image.message;
        return std::nullopt;
    }
    // The second call stores the count it really wrote in size_bytes.
    png.resize(size_bytes);
    return png;
}

bool WriteIndexedPng(const std::filesystem::path& path, int width_px, int height_px,
                     std::span<const std::uint8_t> indices, std::span<const Rgb> palette, std::string& failure) {
    // Encoded in memory first, so the file is written whole or not at all.
    const std::optional<std::string> png = EncodeIndexedPng(width_px, height_px, indices, palette, failure);
    if (!png) return false;
    const FileWriteResult written = WriteFileWhole(path.string(), *png, ExistingFile::Replace);
    if (!written.Ok()) {
        failure = FileWriteProblem(written);
        return false;
    }
    return true;
}

std::optional<std::string> EncodeFramePng(const PcDisplay& display, std::string& failure) {
    return EncodeIndexedPng(kFrameWidth_px, kFrameHeight_px, display.frame, kPcPalette, failure);
}

bool WriteFramePng(const std::filesystem::path& path, const PcDisplay& display, std::string& failure) {
    return WriteIndexedPng(path, kFrameWidth_px, kFrameHeight_px, display.frame, kPcPalette, failure);
}

}  // namespace duvo
