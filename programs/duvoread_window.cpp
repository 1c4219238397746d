// duvoread-window: the viewer in a desktop window, as a PC showed it. With
// no arguments it runs in the current folder; the options are in
// programs/viewer_command_line.h.
//
// Started from a desktop menu there is no terminal to read a report on, so
// a file failure's report is also written on the window's text screen, as
// DOS wrote it on the PC's, and stays until a key or a close.
#include "core/driver.h"
#include "platform/window/window_front_end.h"
#include "programs/viewer_command_line.h"
#include "screens/viewer_screens.h"

int main(int argc, char** argv) {
    duvo::ViewerOptions options;
    if (const auto exitCode = duvo::PrepareViewerRun(duvo::ViewerKind::Window, argc, argv, options)) return *exitCode;
    duvo::WindowFrontEnd frontEnd;
    return duvo::RunViewer(frontEnd, duvo::StandardScreens(), duvo::ReportDisplay::StandardOutputAndScreen);
}
