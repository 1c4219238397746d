#pragma once

// The driver and stroked font images, laid out as
// platform/graphics/graphics_images.h declares.

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/fontgen/hershey_font.h"

namespace fontgen {

// The EGA/VGA driver: driver 3 with its one mode, 0, 640x200 in 16 colours.
std::vector<std::uint8_t> BuildDriverImage();

// A stroked font from the Hershey glyphs of ASCII 32-126 (the file's first 95
// lines). The cap line and baseline are those of "H". Every other byte is
// drawn as a box from cap line to baseline. Empty (with a message) when the
// glyphs do not fit the image's fields.
std::optional<std::vector<std::uint8_t>> BuildStrokeFontImage(const std::vector<HersheyGlyph>& glyphs,
                                                              int fontNumber, int height_px);

}  // namespace fontgen
