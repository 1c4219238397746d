/*
 * Hands out one shared table of pointers to the title, record and chart drawing functions.
 */
#include "screens/viewer_screens.h"

#include "screens/activity_chart.h"
#include "screens/record_screen.h"
#include "screens/title_screen.h"

namespace duvo {

const ViewerScreens& StandardScreens() {
    static const ViewerScreens screens{&ShowTitleScreen, &DrawRecordScreen, &ShowActivityChart};
    return screens;
}

}  // namespace duvo
