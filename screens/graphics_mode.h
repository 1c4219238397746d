#pragma once

// The way in and out of graphics mode that both graphics screens share.

#include "platform/pc_platform.h"

namespace duvo {

// The text direction both screens use.
inline constexpr int kHorizontal = 0;

// InitGraph with the driver's selection and an empty driver path: the
// registered driver image is used. The result is not checked; with the
// image built in, only a lack of memory could fail it.
void EnterGraphicsMode(PcPlatform& platform, GraphicsSelection selection);

// Waits for a line (Enter) and discards it, leaves graphics for the text
// mode in force before, and gives the text window back the full screen.
void WaitForEnterAndLeaveGraphicsMode(PcPlatform& platform);

}  // namespace duvo
