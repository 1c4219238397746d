#include "platform/terminal/mosaic.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/cell_shapes.h"
#include "platform/terminal/chafa_cells.h"
#include "platform/terminal/console_characters.h"
#include "platform/terminal/mosaic_texts.h"
#include "platform/terminal/text_footprints.h"

namespace duvo {
namespace {

// The picture without its texts, in blocks. A cell of one colour is a blank
// in that colour, and a cell shaped exactly like a block or quadrant
// character is that character. Only the distinct cells left (the odd stroke
// or fill pattern) go through chafa's symbol search, packed side by side into
// a small canvas: chafa is set up only for a frame that has any, which keeps a
// graphics screen's first frame quick.
void DrawBlocks(const PcDisplay& display, TerminalGrid& grid, MosaicSymbols symbols) {
    GraphicsFrame picture = display.frame;
    EraseTexts(display, picture);

    std::vector<CellPixels> distinct;
    std::map<CellPixels, int> indexOf;
    std::array<int, kTextColumns * kTextRows> cellIndex{};  // into `distinct`, or -1 for a cell already drawn
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            int& index = cellIndex[static_cast<std::size_t>(row * kTextColumns + column)];
            index = -1;
            if (const auto colour = SolidColour(picture, column, row)) {
                CellAt(grid, column, row) = TerminalCell{U' ', *colour, *colour};
                continue;
            }
            const CellPixels pixels = PixelsOfCell(picture, column, row);
            if (const auto shaped = ExactShape(pixels)) {
                CellAt(grid, column, row) = *shaped;
                continue;
            }
            const auto [it, added] = indexOf.try_emplace(pixels, static_cast<int>(distinct.size()));
            if (added) distinct.push_back(pixels);
            index = it->second;
        }
    }
    const std::vector<TerminalCell> matched = NearestCells(distinct, symbols);
    for (int row = 0; row < kTextRows; ++row)
        for (int column = 0; column < kTextColumns; ++column)
            if (const int index = cellIndex[static_cast<std::size_t>(row * kTextColumns + column)]; index >= 0)
                CellAt(grid, column, row) = matched[static_cast<std::size_t>(index)];
}

// The colour most pixels of the cells under the text have, apart from the
// text's own.
std::uint8_t BackgroundUnder(const PcDisplay& display, const PlacedText& text) {
    std::array<int, 16> counts{};
    for (int y = text.row * kGraphicsCell_px; y < (text.row + 1) * kGraphicsCell_px; ++y) {
        const int right_px = (text.column + static_cast<int>(text.text.size())) * kGraphicsCell_px;
        for (int x = text.column * kGraphicsCell_px; x < right_px; ++x) ++counts[display.Pixel(x, y) & 0x0F];
    }
    counts[text.colour] = 0;
    std::uint8_t best = 0;
    for (std::uint8_t colour = 1; colour < counts.size(); ++colour)
        if (counts[colour] > counts[best]) best = colour;
    return best;
}

}  // namespace

void RenderGraphicsMosaic(const PcDisplay& display, const GraphicsFrame* shownFirst, MosaicSymbols symbols,
                          TerminalGrid& grid, int rows) {
    DrawBlocks(display, grid, symbols);

    CellSet consoleCells;
    for (int row = 0; shownFirst && row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            if (!CellChanged(*shownFirst, display.frame, column, row)) continue;
            if (const auto cell = ConsoleCharacterAt(display, column, row)) {
                CellAt(grid, column, row) = *cell;
                consoleCells[static_cast<std::size_t>(row * kTextColumns + column)] = true;
            }
        }
    }

    for (const PlacedText& text : PlaceTexts(display.drawnTexts, consoleCells)) {
        const std::uint8_t background = BackgroundUnder(display, text);
        for (std::size_t i = 0; i < text.text.size(); ++i) {
            CellAt(grid, text.column + static_cast<int>(i), text.row) =
                TerminalCell{kCp437ToUnicode[static_cast<std::uint8_t>(text.text[i])], text.colour, background};
        }
    }
    // Stand-in until the mosaic is drawn for fewer rows itself: the rows
    // that differ least from the row above are left out, so texts and bar
    // edges stay.
    if (rows < kTextRows) {
        const TerminalGrid full = grid;
        std::vector<int> kept(kTextRows);
        for (int row = 0; row < kTextRows; ++row) kept[static_cast<std::size_t>(row)] = row;
        auto differences = [&](int a, int b) {
            int count = 0;
            for (int column = 0; column < kTextColumns; ++column)
                count += CellAt(full, column, a) == CellAt(full, column, b) ? 0 : 1;
            return count;
        };
        while (static_cast<int>(kept.size()) > rows) {
            std::size_t least = 1;
            for (std::size_t i = 2; i < kept.size(); ++i)
                if (differences(kept[i], kept[i - 1]) < differences(kept[least], kept[least - 1])) least = i;
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(least));
        }
        for (int row = 0; row < rows; ++row)
            std::copy_n(full.begin() + kept[static_cast<std::size_t>(row)] * kTextColumns, kTextColumns,
                        grid.begin() + row * kTextColumns);
    }
}

}  // namespace duvo
