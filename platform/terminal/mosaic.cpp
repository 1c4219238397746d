#include "platform/terminal/mosaic.h"

#include <array>

#include "platform/cp437.h"

namespace duvo {
namespace {

constexpr int kHalfHeight_px = kGraphicsCell_px / 2;

std::uint8_t HalfBlockColour(const PcDisplay& display, int left_px, int top_px) {
    std::array<int, 16> counts{};
    for (int y = top_px; y < top_px + kHalfHeight_px; ++y)
        for (int x = left_px; x < left_px + kGraphicsCell_px; ++x) ++counts[display.Pixel(x, y) & 0x0F];
    std::uint8_t best = 0;
    for (std::uint8_t colour = 1; colour < counts.size(); ++colour)
        if (counts[colour] > 0 && (best == 0 || counts[colour] > counts[best])) best = colour;
    return best;
}

void OverlayText(const DrawnText& text, TerminalGrid& grid) {
    if (text.x_px < 0 || text.y_px < 0) return;
    const int row = text.y_px / kGraphicsCell_px;
    if (row >= kTextRows) return;
    int column = text.x_px / kGraphicsCell_px;
    for (char c : text.text) {
        if (column >= kTextColumns) break;
        CellAt(grid, column++, row) = TerminalCell{kCp437ToUnicode[static_cast<std::uint8_t>(c)],
                                                   static_cast<std::uint8_t>(text.color % 16), 0};
    }
}

}  // namespace

void RenderGraphicsMosaic(const PcDisplay& display, TerminalGrid& grid) {
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const int left_px = column * kGraphicsCell_px;
            const int top_px = row * kGraphicsCell_px;
            CellAt(grid, column, row) = TerminalCell{kUpperHalfBlock, HalfBlockColour(display, left_px, top_px),
                                                     HalfBlockColour(display, left_px, top_px + kHalfHeight_px)};
        }
    }
    for (const DrawnText& text : display.drawnTexts) OverlayText(text, grid);
}

}  // namespace duvo
