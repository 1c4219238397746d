// duvoread: the viewer in a terminal. With no arguments it is the PC
// program, run in the current folder; the options are in
// programs/viewer_command_line.h.
#include <unistd.h>

#include "core/driver.h"
#include "platform/terminal/terminal_front_end.h"
#include "programs/duvoread_door.h"
#include "programs/viewer_command_line.h"
#include "screens/viewer_screens.h"

int main(int argc, char** argv) {
    duvo::ViewerOptions options;
    if (const auto exitCode = duvo::PrepareViewerRun(duvo::ViewerKind::Terminal, argc, argv, options)) return *exitCode;
    // A board's door: the caller's connection, not this process's terminal.
    if (options.dropFile) return duvo::RunDoor(options);
    duvo::TerminalEnvironment environment = duvo::TerminalEnvironment::FromProcess();
    // An option wins over DUVOREAD_CHARSET and DUVOREAD_PALETTE.
    if (!options.charset.empty()) environment.charset = options.charset;
    if (options.terminalPalette) environment.terminalPalette = true;
    duvo::TerminalFrontEnd frontEnd(STDIN_FILENO, STDOUT_FILENO, environment);
    frontEnd.RefuseUnfitTerminal();
    return duvo::RunViewer(frontEnd, duvo::StandardScreens());
}
