#pragma once

// The anchor for the graphics rows: chafa's sixel and kitty output for the
// same picture, at the same size (80x25 cells of the picture's cell size, so
// chafa scales nothing), with its default settings otherwise.

#include <string>

#include "platform/terminal/pixels/frame_scaling.h"

namespace duvo::bench {

enum class ChafaProtocol { Sixel, Kitty };

std::string ChafaImage(const IndexedImage& image, ChafaProtocol protocol);

}  // namespace duvo::bench
