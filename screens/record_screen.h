#pragma once

// The record screen: one day's record, the configuration and the key legend
// on the 80x25 text screen. Leaves the cursor at (1, 25) in yellow, ready for
// the driver's key read.

#include "core/day_record.h"
#include "core/reader_config.h"
#include "platform/text_console.h"

namespace duvo {

// The program's copyright notice, row 2 of the record screen.
inline constexpr const char* kRecordCopyrightLine = "Copyright (C) 1993 Duvo Software.  All rights reserved.";

void DrawRecordScreen(TextConsole& console, const DayRecord& record, const ReaderConfig& config);

}  // namespace duvo
