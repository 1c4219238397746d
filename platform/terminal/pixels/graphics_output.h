#pragma once

// The graphics frame as real pixels, over exactly the 80x25 cells that the
// text screen uses, through the kitty graphics protocol or sixel.
//
// Usage: call Show with each presented graphics display and write the bytes
// it returns after the cells' own bytes (the mosaic, which stays underneath
// and shows wherever a terminal leaves the picture out). Call Remove when
// graphics mode ends, and Invalidate when the terminal's screen was cleared.
//
// The picture covers 80 columns and `rows` rows from the home cell (25, the
// text screen, unless the caller fits the frame into a shorter terminal):
//   - kitty: the 640x200 frame as a PNG (kitty_png.h), placed over those
//     cells; the terminal scales it into them itself, so the frame goes once
//     at its own size whatever the cells are.
//   - sixel: the frame scaled (frame_scaling.h) to 80 x rows cells of the
//     terminal's cell size, so the terminal shows it pixel for pixel, from
//     the home cell in sixel display mode (DECSDM set: the image starts at
//     the top-left and nothing scrolls), reset again afterwards. With no
//     cell size known there is no picture, only the mosaic.
// The bytes keep the cursor and colours as they were (DECSC ... DECRC), so
// the cell renderer's idea of them stays true.
//
// A frame that changed (the line editor's echo) is sent again whole: about
// 3 KB for the chart as PNG, and as sixel 8.5 KB at 8x8 cells and 15 KB at
// 8x16. The encodings of the frames shown are kept (the last 64), so a
// chart seen before costs no encoding again; the title's PNG is made at
// build time (title_picture.h), so under kitty it costs none at all.

#include <array>
#include <deque>
#include <optional>
#include <string>

#include "platform/pc_display.h"
#include "platform/terminal/pixels/terminal_answers.h"

namespace duvo {

// How much of a sixel image at the top of the screen a terminal draws.
enum class SixelBands {
    // All of it, down to the screen's last pixel row.
    All,
    // Only the bands of six pixel rows that start at or above the top of the
    // screen's last text row; it leaves out the rest, even with room for it
    // (xterm 379 in sixel display mode). The picture is then sent as tall as
    // those bands reach, and on 80x25 with 13-pixel cells it stops 7 pixel
    // rows short of the last row's foot, which stays black.
    AboveLastRow,
};

class PixelPicture {
public:
    // `method` is Kitty or Sixel.
    explicit PixelPicture(GraphicsMethod method, SixelBands bands = SixelBands::All);

    // Whether a picture can show at all with cells of that size (or none
    // known): the one rule, which Show follows too. Where it cannot, the
    // caller draws the mosaic.
    bool CanShow(std::optional<CellSize> cell) const;

    // The bytes that show the display's frame over 80 x `rows` cells
    // (1-25) of a terminal with `terminalRows` rows; nothing if the terminal
    // shows this very frame at this size already, or cannot show it.
    std::string Show(const PcDisplay& display, std::optional<CellSize> cell, int rows = kTextRows,
                     int terminalRows = kTextRows);

    // The bytes that take the picture away (a kitty image is deleted; a sixel
    // image goes with the text screen's full repaint).
    std::string Remove();

    void Invalidate() { shown_.reset(); }

private:
    struct Shown {
        std::optional<CellSize> cell;
        int rows = kTextRows;
        int terminalRows = kTextRows;
        GraphicsFrame frame;
    };

    // One frame's image (PNG or sixel) at one size in pixels. The frame is
    // kept as its runs of one colour: the screens are flat, so a few KB.
    struct Encoded {
        std::string frameRuns;
        int width_px = 0;
        int height_px = 0;
        std::string image;
    };

    const std::string& Encode(const PcDisplay& display, int width_px, int height_px);

    GraphicsMethod method_;
    SixelBands bands_;
    std::optional<Shown> shown_;
    std::deque<Encoded> encoded_;  // the most recently used first
};

}  // namespace duvo
