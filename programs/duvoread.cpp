// duvoread: the viewer in a terminal.
#include "core/driver.h"
#include "platform/terminal/terminal_front_end.h"
#include "screens/viewer_screens.h"

int main() {
    duvo::TerminalFrontEnd frontEnd;
    return duvo::RunViewer(frontEnd, duvo::StandardScreens());
}
