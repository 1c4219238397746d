#pragma once

// The kernel's state between calls, shared by its source files.

#include <array>
#include <optional>

#include "platform/graphics/fill_style.h"
#include "platform/graphics/graphics_images.h"
#include "platform/graphics/graphics_kernel.h"

namespace duvo {

struct TextStyle {
    FontNumber font = FontNumber::Default;
    int size = 1;
};

struct GraphicsKernel::State {
    int result = kGraphicsOk;
    bool graphicsOn = false;
    std::uint8_t color = 15;
    FillStyle fill;
    TextStyle text;
    std::optional<DriverImageView> driver;
    // By font number; slot 0, the default font, is built in and never registered.
    std::array<std::optional<StrokeFontView>, 5> fonts;
};

}  // namespace duvo
