#pragma once

// The graphics frame as real pixels, over exactly the 80x25 cells that the
// text screen uses, through the kitty graphics protocol or sixel.
//
// Usage: call Show with each presented graphics display and write the bytes
// it returns after the cells' own bytes (the mosaic, which stays underneath
// and shows wherever a terminal leaves the picture out). Call Remove when
// graphics mode ends, and Invalidate when the terminal's screen was cleared.
//
// The picture is the frame scaled (frame_scaling.h) to 80x25 cells of the
// terminal's cell size, so the terminal shows it pixel for pixel:
//   - kitty: a 4-bit PNG placed at the home cell over 80x25 cells. With no
//     cell size known the frame goes at its own size, stretched by the
//     terminal.
//   - sixel: from the home cell in sixel display mode (DECSDM set: the image
//     starts at the top-left and nothing scrolls), reset again afterwards.
//     With no cell size known there is no picture, only the mosaic.
// The bytes keep the cursor and colours as they were (DECSC ... DECRC), so
// the cell renderer's idea of them stays true.
//
// A frame that changed (the line editor's echo) is sent again whole: about
// 2.5 KB for the chart as PNG, and as sixel 11 KB at 8x8 cells and 19 KB at
// 8x16.

#include <optional>
#include <string>

#include "platform/pc_display.h"
#include "platform/terminal/graphics_probe.h"

namespace duvo {

class PixelPicture {
public:
    // `method` is Kitty or Sixel.
    explicit PixelPicture(GraphicsMethod method) : method_(method) {}

    // The bytes that show the display's frame over `rows` rows of cells
    // (fewer than 25 on a terminal that has no more: the frame is scaled to
    // fit); nothing if the terminal shows this very frame at this size
    // already, or cannot show it.
    std::string Show(const PcDisplay& display, std::optional<CellSize> cell, int rows = kTextRows);

    // The bytes that take the picture away (a kitty image is deleted; a sixel
    // image goes with the text screen's full repaint).
    std::string Remove();

    void Invalidate() { shown_.reset(); }

private:
    struct Shown {
        std::optional<CellSize> cell;
        int rows;
        decltype(PcDisplay::frame) frame;
    };

    GraphicsMethod method_;
    std::optional<Shown> shown_;
};

}  // namespace duvo
