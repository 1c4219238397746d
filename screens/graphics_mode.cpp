#include "screens/graphics_mode.h"

namespace duvo {

void EnterGraphicsMode(PcPlatform& platform, GraphicsSelection selection) {
    int driver = selection.driver;
    int mode = selection.mode;
    platform.graphics.InitGraph(driver, mode, "");
}

void WaitForEnterAndLeaveGraphicsMode(PcPlatform& platform) {
    // What was typed has no meaning here; only the Enter that ends it does.
    (void)platform.console.ReadLine();
    platform.graphics.CloseGraph();
    platform.console.SetWindow(1, 1, kTextColumns, kTextRows);
}

}  // namespace duvo
