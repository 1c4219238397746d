#pragma once

// The graphics images inside the program, generated at build time by
// tools/fontgen (see platform/fonts/fonts.cmake). Each is laid out as
// graphics_images.h declares and lives as long as the program.

#include <cstdint>
#include <span>

namespace duvo {

std::span<const std::uint8_t> EgaVgaDriverImage();
std::span<const std::uint8_t> GothicFontImage();
std::span<const std::uint8_t> SansSerifFontImage();
std::span<const std::uint8_t> SmallFontImage();
std::span<const std::uint8_t> TriplexFontImage();

}  // namespace duvo
