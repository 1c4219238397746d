#pragma once

// The program's three screens, wired into the driver's seam.

#include "core/screen_seam.h"

namespace duvo {

const ViewerScreens& StandardScreens();

}  // namespace duvo
