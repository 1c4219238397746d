#pragma once

// duvoread --door: the viewer on a board caller's connection, as the drop
// file describes it and the door options override it.

#include "programs/viewer_command_line.h"

namespace duvo {

// Reads the drop file (a problem: one line on standard error, naming the
// file, the line and the problem, and kDropFileExitCode), then runs the
// viewer as a door; the exit code to end with.
int RunDoor(const ViewerOptions& options);

}  // namespace duvo
