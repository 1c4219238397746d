#pragma once

// Reading an indexed-colour PNG back, for tests of the frames the program
// writes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/pc_palette.h"

namespace duvo::test {

struct IndexedPng {
    int width_px = 0;
    int height_px = 0;
    std::vector<Rgb> palette;
    std::vector<std::uint8_t> indices;  // row by row from the top

    std::uint8_t Index(int x, int y) const { return indices[static_cast<std::size_t>(y * width_px + x)]; }
    Rgb Colour(int x, int y) const { return palette.at(Index(x, y)); }
};

// The picture, or nothing if the file is missing, damaged or not a palette
// PNG.
std::optional<IndexedPng> ReadIndexedPng(const std::filesystem::path& path);

}  // namespace duvo::test
