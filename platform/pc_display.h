#pragma once

// The emulated PC display: the state that every front end presents.
//
// It holds both screens a PC of this class has: the 80x25 colour text screen
// (one character byte and one attribute byte per cell) and the 640x200
// 16-colour graphics frame (one colour index per pixel). Only one is on view
// at a time, chosen by `mode`. Switching to graphics leaves the text cells
// alone, so leaving graphics shows them again exactly as they were.
//
// Coordinates in this struct are 0-based: cell (0, 0) is the top-left text
// cell, pixel (0, 0) the top-left pixel. The 1-based positions that the
// console offers its callers are converted at the console's edge.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace duvo {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kFrameWidth_px = 640;
inline constexpr int kFrameHeight_px = 200;
// In graphics mode a text cell covers 8x8 pixels, so the 80x25 cells tile the
// 640x200 frame exactly.
inline constexpr int kGraphicsCell_px = 8;

// A text attribute: foreground in the low nibble, background in bits 4-6,
// blink in bit 7 (never set by this program).
inline constexpr std::uint8_t MakeAttribute(int foreground, int background) {
    return static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4));
}
inline constexpr int ForegroundOf(std::uint8_t attribute) { return attribute & 0x0F; }
inline constexpr int BackgroundOf(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }

// Light grey on black: what a DOS prompt leaves on the screen.
inline constexpr std::uint8_t kDosPromptAttribute = MakeAttribute(7, 0);

struct TextCell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = kDosPromptAttribute;

    friend bool operator==(const TextCell&, const TextCell&) = default;
};

enum class DisplayMode { Text, Graphics };

// The graphics screen: one colour index (0-15) per pixel, row by row from the
// top left.
using GraphicsFrame = std::array<std::uint8_t, kFrameWidth_px * kFrameHeight_px>;

// One OutTextXY call of the current graphics frame. Front ends that cannot
// show pixels use these to put the frame's texts on screen as characters.
struct DrawnText {
    int x_px = 0;
    int y_px = 0;
    int font = 0;
    int size = 1;
    std::uint8_t color = 15;
    std::string text;

    friend bool operator==(const DrawnText&, const DrawnText&) = default;
};

struct PcDisplay {
    DisplayMode mode = DisplayMode::Text;
    std::array<TextCell, kTextColumns * kTextRows> cells{};
    GraphicsFrame frame{};
    std::vector<DrawnText> drawnTexts;

    // The cursor, 0-based, in cells. In graphics mode it still tracks where
    // the console writes next (the line editor echoes there).
    int cursorColumn = 0;
    int cursorRow = 0;

    TextCell& Cell(int column, int row) { return cells[static_cast<std::size_t>(row * kTextColumns + column)]; }
    const TextCell& Cell(int column, int row) const {
        return cells[static_cast<std::size_t>(row * kTextColumns + column)];
    }
    std::uint8_t& Pixel(int x, int y) { return frame[static_cast<std::size_t>(y * kFrameWidth_px + x)]; }
    std::uint8_t Pixel(int x, int y) const { return frame[static_cast<std::size_t>(y * kFrameWidth_px + x)]; }
};

}  // namespace duvo
