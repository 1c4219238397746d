#pragma once

// Writing a picture of palette indices as an indexed-colour PNG file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/pc_display.h"
#include "platform/pc_palette.h"

namespace duvo {

// Writes `indices` (width_px x height_px, row by row from the top, each a
// position in `palette`) as a palette PNG. Up to 16 colours are stored as 4
// bits per pixel, more as 8. Every index must be below palette.size(), and
// the palette has 1 to 256 entries. Returns true on success; on failure,
// false with a one-line reason in `failure`. The file is replaced whole (see
// file_replacement.h): a symlink of that name is replaced, not followed.
bool WriteIndexedPng(const std::filesystem::path& path, int width_px, int height_px,
                     std::span<const std::uint8_t> indices, std::span<const Rgb> palette, std::string& failure);

// The same PNG's bytes, for a caller that writes them itself; nothing, with
// the reason in `failure`, when libpng cannot make them.
std::optional<std::string> EncodeIndexedPng(int width_px, int height_px, std::span<const std::uint8_t> indices,
                                            std::span<const Rgb> palette, std::string& failure);

// The emulated display's graphics frame, in the 16 PC colours.
std::optional<std::string> EncodeFramePng(const PcDisplay& display, std::string& failure);
bool WriteFramePng(const std::filesystem::path& path, const PcDisplay& display, std::string& failure);

}  // namespace duvo
