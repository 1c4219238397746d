#pragma once

// The graphics title screen, shown once at start; returns after Enter, in
// text mode with the full text window.

#include "core/driver.h"

namespace duvo {

void ShowTitleScreen(PcPlatform& platform, GraphicsSelection graphics);

}  // namespace duvo
