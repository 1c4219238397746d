// duvoread-window: the viewer in a desktop window, as a PC showed it.
#include "core/driver.h"
#include "platform/window/window_front_end.h"
#include "screens/viewer_screens.h"

int main() {
    duvo::WindowFrontEnd frontEnd;
    return duvo::RunViewer(frontEnd, duvo::StandardScreens());
}
