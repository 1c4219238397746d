#pragma once

// What the programs' messages share: the exit code of a command line that is
// not understood, and text from outside made safe to show on a terminal.

#include "platform/safe_text.h"

namespace duvo {

// sysexits.h's EX_USAGE: an unknown option, a missing value. It is none of
// the viewer's own exit codes (the DOS error numbers, 1 and 255) and none of
// duvostat's.
inline constexpr int kUsageExitCode = 64;

}  // namespace duvo
