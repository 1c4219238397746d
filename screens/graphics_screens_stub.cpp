// Placeholders until the graphics screens land: each returns at once.
#include "screens/activity_chart.h"
#include "screens/title_screen.h"

namespace duvo {

void ShowTitleScreen(PcPlatform&, GraphicsSelection) {}
void ShowActivityChart(PcPlatform&, GraphicsSelection, const DayTable&, int, int) {}

}  // namespace duvo
