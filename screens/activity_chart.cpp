#include "screens/activity_chart.h"

#include "screens/chart_values.h"
#include "screens/graphics_mode.h"
#include "screens/pc_colours.h"
#include "screens/record_screen.h"

namespace duvo {
namespace {

// EGA colour codes; the kernel draws them modulo 16, as light blue (9) and
// yellow (14).
constexpr int kBandColour = 57;
constexpr int kHeaderColour = 62;
constexpr int kDateSize = 3;

// Each bar has a 50-pixel slot. The bar stands on row 196 from x + 10 to
// x + 40 and rises round(percent x 1.5) rows; 100 % reaches row 47, just
// below the value texts on rows 35 to 42.
constexpr int kSlotWidth_px = 50;
constexpr int kBarLeft_px = 10;
constexpr int kBarRight_px = 40;
constexpr int kTextLeft_px = 15;
constexpr int kDateTop_px = 25;
constexpr int kValueTop_px = 35;
constexpr int kBarBottom_px = 196;
constexpr int kBarDepth_px = 8;

}  // namespace

void ShowActivityChart(PcPlatform& platform, GraphicsSelection graphicsSelection, const DayTable& dayTable,
                       int startDay, int dayCount) {
    // The chart reads its own copy of the table, so nothing it does can
    // reach the driver's.
    const DayTable table = dayTable;
    GraphicsKernel& graphics = platform.graphics;

    EnterGraphicsMode(platform, graphicsSelection);
    graphics.SetColor(kRed);
    graphics.SetFillStyle(FillPattern::Solid, kBandColour);
    graphics.Rectangle(0, 20, 639, 199);
    graphics.Rectangle(1, 21, 638, 198);
    // The frame's top edge closes off the band above it, rows 0 to 19.
    graphics.FloodFill(100, 1, kRed);

    graphics.SetTextStyle(FontNumber::Default, kHorizontal, 1);
    graphics.SetColor(kHeaderColour);
    graphics.OutTextXY(4, 2, "DUVO Reader!  Version 2.0");
    graphics.OutTextXY(4, 10, kRecordCopyrightLine);

    int x = 0;
    for (const std::int16_t day :
         ChartDays(static_cast<std::int16_t>(startDay), static_cast<std::int16_t>(dayCount))) {
        const DayRecord& record = table.Day(day);
        graphics.SetColor(kBrown);
        graphics.SetTextStyle(FontNumber::Small, kHorizontal, kDateSize);
        graphics.OutTextXY(x + kTextLeft_px, kDateTop_px, record.Date());

        graphics.SetColor(kMagenta);
        graphics.SetTextStyle(FontNumber::Default, kHorizontal, 1);
        graphics.OutTextXY(x + kTextLeft_px, kValueTop_px, ActivityValueText(record.percentActivity));

        // The outline, side and top are drawn in the colour still set for
        // the value text. A negative activity hangs the bar below row 196 and
        // one of 131.7 % or more runs off the top; the kernel clips both at
        // the screen's edge.
        graphics.SetFillStyle(FillPattern::Interleave, kRed);
        const std::int32_t height_px = ActivityBarHeight_px(record.percentActivity);
        graphics.Bar3D(x + kBarLeft_px, kBarBottom_px + 1 - height_px, x + kBarRight_px, kBarBottom_px, kBarDepth_px,
                       Bar3DTop::Drawn);
        x += kSlotWidth_px;
    }

    graphics.SetColor(kYellow);
    graphics.SetTextStyle(FontNumber::Default, kHorizontal, 1);
    graphics.OutTextXY(4, 190, "[Enter] Exits");

    WaitForEnterAndLeaveGraphicsMode(platform);
}

}  // namespace duvo
