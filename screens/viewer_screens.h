#pragma once

// The program's three screens, wired into the driver's seam.

#include "core/driver.h"

namespace duvo {

const ViewerScreens& StandardScreens();

}  // namespace duvo
