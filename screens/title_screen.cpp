#include "screens/title_screen.h"

#include <array>

#include "screens/graphics_mode.h"
#include "screens/pc_colours.h"

namespace duvo {
namespace {

// EGA colour codes; the kernel draws them modulo 16, as light cyan (11) and
// light blue (9).
constexpr int kAuthorLineColour = 59;
constexpr int kMakerLineColour = 57;

// The frames are painted with the console's clear, which in graphics mode
// fills a text window's 8x8 cells with the text colour. Each one overwrites
// the middle of the one before, leaving 16-pixel bands round a black panel.
struct Frame {
    int x1, y1, x2, y2;  // text window, in cells
    int colour;
};
constexpr std::array<Frame, 4> kFrames{{
    {2, 2, 79, 24, kBlue},       // pixels x 8-631, y 8-191
    {4, 4, 77, 22, kLightBlue},  // x 24-615, y 24-175
    {6, 6, 75, 20, kCyan},       // x 40-599, y 40-159
    {8, 8, 73, 18, kBlack},      // x 56-583, y 56-143
}};

// The credit lines must fit the black panel from x 140 in Triplex size 1.
constexpr const char* kAuthorLine = "Written by Ansel Marrow";
constexpr const char* kMakerLine = "A Duvo Software production";

}  // namespace

void ShowTitleScreen(PcPlatform& platform, GraphicsSelection graphicsSelection) {
    GraphicsKernel& graphics = platform.graphics;
    TextConsole& console = platform.console;

    EnterGraphicsMode(platform, graphicsSelection);
    graphics.SetColor(kRed);
    graphics.Rectangle(0, 0, kFrameWidth_px - 1, kFrameHeight_px - 1);

    for (const Frame& frame : kFrames) {
        console.SetWindow(frame.x1, frame.y1, frame.x2, frame.y2);
        console.SetTextColor(frame.colour);
        console.ClearWindow();
    }

    graphics.SetTextStyle(FontNumber::Triplex, kHorizontal, 1);
    graphics.SetColor(kCyan);
    graphics.OutTextXY(140, 60, "Duvo Reader!  Version 2.0");
    graphics.SetColor(kAuthorLineColour);
    graphics.OutTextXY(140, 77, kAuthorLine);
    graphics.SetColor(kMakerLineColour);
    graphics.OutTextXY(140, 96, kMakerLine);

    graphics.SetTextStyle(FontNumber::Default, kHorizontal, 1);
    graphics.SetColor(kYellow);
    graphics.OutTextXY(2, 190, "Hit [Enter]");

    // The window is still the black panel and the text colour black, so the
    // line editor echoes black on black inside the panel: typing leaves no
    // mark on the title.
    WaitForEnterAndLeaveGraphicsMode(platform);
}

}  // namespace duvo
