#pragma once

// The seam between the driver and the screens: one call a screen, so the
// browsing loop can run with stand-ins and the core does not depend on the
// screens.

#include <cstdint>

#include "core/day_record.h"
#include "core/reader_config.h"
#include "platform/pc_platform.h"

namespace duvo {

struct ViewerScreens {
    void (*showTitleScreen)(PcPlatform& platform, GraphicsSelection graphics);
    void (*drawRecordScreen)(TextConsole& console, const DayRecord& record, const ReaderConfig& config);
    void (*showActivityChart)(PcPlatform& platform, GraphicsSelection graphics, const DayTable& dayTable,
                              int startDay, int dayCount);
};

}  // namespace duvo
