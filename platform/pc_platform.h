#pragma once

// The whole emulated PC that the program draws on: the display, the text
// console over it, and the graphics kernel. One exists per run.

#include "platform/front_end.h"
#include "platform/graphics/graphics_kernel.h"
#include "platform/pc_display.h"
#include "platform/text_console.h"

namespace duvo {

struct PcPlatform {
    explicit PcPlatform(FrontEnd& frontEnd) : console(display, frontEnd), graphics(display, console) {}

    PcDisplay display;
    TextConsole console;
    GraphicsKernel graphics;
};

}  // namespace duvo
