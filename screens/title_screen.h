#pragma once

// The graphics title screen, shown once at start; returns after Enter, in
// text mode with the full text window.

#include "platform/pc_platform.h"

namespace duvo {

void ShowTitleScreen(PcPlatform& platform, GraphicsSelection graphics);

}  // namespace duvo
