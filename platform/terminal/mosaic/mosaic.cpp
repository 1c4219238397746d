#include "platform/terminal/mosaic/mosaic.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/mosaic/cell_shapes.h"
#include "platform/terminal/mosaic/console_characters.h"
#include "platform/terminal/mosaic/mosaic_search.h"
#include "platform/terminal/mosaic/mosaic_texts.h"
#include "platform/terminal/mosaic/row_squeeze.h"
#include "platform/terminal/mosaic/text_footprints.h"

namespace duvo {
namespace {

// The picture without its texts, in blocks: the grid's first `rows` rows.
// A cell of one colour is a blank in that colour, and a cell shaped exactly
// like a block or quadrant character is that character where the symbols
// have it. Only the distinct cells left (the odd stroke or fill pattern) go
// through the search.
void DrawBlocks(const GraphicsFrame& picture, TerminalGrid& grid, MosaicSymbols symbols, int rows) {
    const bool exactShapes = symbols == MosaicSymbols::BlocksAndQuadrants || symbols == MosaicSymbols::Sextants;
    // The cells searched so far, by their pixels as words: the rows of
    // bytes would be compared with memcmp, which the sanitizers and the
    // fuzzer's hooks intercept.
    std::map<std::array<std::uint64_t, kGraphicsCell_px>, TerminalCell> found;
    for (int row = 0; row < rows; ++row) {
        // A cell row all of one byte (the black around and between the
        // pictures) is blanks after two compares: its first pixel row with
        // itself one pixel on, and each pixel row with the next.
        constexpr std::ptrdiff_t kRowPixels = kGraphicsCell_px * kFrameWidth_px;
        const auto top = picture.begin() + row * kRowPixels;
        if (std::equal(top, top + kFrameWidth_px - 1, top + 1) &&
            std::equal(top, top + kRowPixels - kFrameWidth_px, top + kFrameWidth_px)) {
            const auto colour = static_cast<std::uint8_t>(*top & 0x0F);
            for (int column = 0; column < kTextColumns; ++column)
                CellAt(grid, column, row) = TerminalCell{U' ', colour, colour};
            continue;
        }
        for (int column = 0; column < kTextColumns; ++column) {
            if (const auto colour = SolidColour(picture, column, row)) {
                CellAt(grid, column, row) = TerminalCell{U' ', *colour, *colour};
                continue;
            }
            const CellPixels pixels = PixelsOfCell(picture, column, row);
            if (const auto shaped = exactShapes ? ExactShape(pixels) : std::nullopt) {
                CellAt(grid, column, row) = *shaped;
                continue;
            }
            std::array<std::uint64_t, kGraphicsCell_px> key;
            static_assert(sizeof key == sizeof pixels);
            std::memcpy(key.data(), pixels.data(), sizeof key);
            const auto [it, added] = found.try_emplace(key);
            if (added) it->second = NearestCell(pixels, symbols);
            CellAt(grid, column, row) = it->second;
        }
    }
}

// The colour most pixels of the cells under the text have, apart from the
// text's own.
std::uint8_t BackgroundUnder(const PcDisplay& display, const PlacedText& text) {
    const int right_px = (text.column + static_cast<int>(text.text.size())) * kGraphicsCell_px - 1;
    std::array<int, 16> counts = ColourCounts(display.frame, text.column * kGraphicsCell_px,
                                              text.row * kGraphicsCell_px, right_px,
                                              (text.row + 1) * kGraphicsCell_px - 1);
    counts[text.colour] = 0;
    std::uint8_t best = 0;
    for (std::uint8_t colour = 1; colour < counts.size(); ++colour)
        if (counts[colour] > counts[best]) best = colour;
    return best;
}

// The colour most of the cell's pixels have. Between colours with as many
// (a half block), the one whose pixels along the cell's left and top edges
// go on into the cells beside and above it, so that the cell continues the
// picture around it instead of standing out; then the lower colour number.
std::uint8_t MostOfCell(const GraphicsFrame& picture, int column, int row) {
    const int left = column * kGraphicsCell_px, top = row * kGraphicsCell_px;
    const std::array<int, 16> counts =
        ColourCounts(picture, left, top, left + kGraphicsCell_px - 1, top + kGraphicsCell_px - 1);
    const auto pixel = [&](int x, int y) { return picture[static_cast<std::size_t>(y * kFrameWidth_px + x)] & 0x0F; };
    std::array<int, 16> goingOn{};
    for (int i = 0; i < kGraphicsCell_px; ++i) {
        if (left > 0 && pixel(left, top + i) == pixel(left - 1, top + i)) ++goingOn[pixel(left, top + i)];
        if (top > 0 && pixel(left + i, top) == pixel(left + i, top - 1)) ++goingOn[pixel(left + i, top)];
    }
    std::uint8_t best = 0;
    for (std::uint8_t colour = 1; colour < counts.size(); ++colour) {
        if (counts[colour] > counts[best] || (counts[colour] == counts[best] && goingOn[colour] > goingOn[best]))
            best = colour;
    }
    return best;
}

// What the mosaic writes as characters: the console's own (cells it drew
// into since the screen was first shown, that read as one), the texts, and
// the cell rows that hold any of them.
struct ConsoleCell {
    int column;
    int row;
    TerminalCell cell;
};
struct Characters {
    std::vector<ConsoleCell> console;
    std::vector<PlacedText> texts;
    std::bitset<kTextRows> rows;
};

Characters CharactersOf(const PcDisplay& display, const GraphicsFrame* shownFirst) {
    Characters characters;
    CellSet consoleCells;
    for (int row = 0; shownFirst && row < kTextRows; ++row) {
        // Most cell rows are as first shown (the console writes a line or
        // two): one compare of the row's pixels skips those.
        constexpr std::ptrdiff_t kRowPixels = kGraphicsCell_px * kFrameWidth_px;
        const auto first = shownFirst->begin() + row * kRowPixels;
        if (std::equal(first, first + kRowPixels, display.frame.begin() + row * kRowPixels)) continue;
        for (int column = 0; column < kTextColumns; ++column) {
            if (!CellChanged(*shownFirst, display.frame, column, row)) continue;
            if (const auto cell = ConsoleCharacterAt(display, column, row)) {
                characters.console.push_back(ConsoleCell{column, row, *cell});
                consoleCells[static_cast<std::size_t>(row * kTextColumns + column)] = true;
                characters.rows[static_cast<std::size_t>(row)] = true;
            }
        }
    }
    characters.texts = PlaceTexts(display.drawnTexts, consoleCells);
    for (const PlacedText& text : characters.texts) characters.rows[static_cast<std::size_t>(text.row)] = true;
    return characters;
}

}  // namespace

int MosaicLeastRows(const PcDisplay& display, const GraphicsFrame* shownFirst) {
    return RowSqueeze::LeastRows(CharactersOf(display, shownFirst).rows);
}

bool RenderGraphicsMosaic(const PcDisplay& display, const GraphicsFrame* shownFirst, MosaicSymbols symbols,
                          TerminalGrid& grid, int rows, bool lastCellBlank) {
    rows = std::clamp(rows, 1, kTextRows);

    const Characters characters = CharactersOf(display, shownFirst);
    const auto& [console, texts, withCharacters] = characters;
    GraphicsFrame scratch;
    const GraphicsFrame& picture = FrameWithoutTexts(display, scratch);
    const std::optional<RowSqueeze> squeeze = RowSqueeze::Fit(picture, withCharacters, rows);
    if (!squeeze) return false;
    const auto rowShown = [&](int row) { return rows == kTextRows ? row : squeeze->CellRowOf(row); };
    std::optional<GraphicsFrame> squeezed;
    if (rows != kTextRows) squeezed = squeeze->Squeeze(picture);
    const GraphicsFrame& blocks = squeezed ? *squeezed : picture;
    DrawBlocks(blocks, grid, symbols, rows);
    if (lastCellBlank) {
        const std::uint8_t colour = MostOfCell(blocks, kTextColumns - 1, rows - 1);
        CellAt(grid, kTextColumns - 1, rows - 1) = TerminalCell{U' ', colour, colour};
    }
    for (const ConsoleCell& cell : console) CellAt(grid, cell.column, rowShown(cell.row)) = cell.cell;
    for (const PlacedText& text : texts) {
        const std::uint8_t background = BackgroundUnder(display, text);
        for (std::size_t i = 0; i < text.text.size(); ++i) {
            CellAt(grid, text.column + static_cast<int>(i), rowShown(text.row)) =
                TerminalCell{kCp437ToUnicode[static_cast<std::uint8_t>(text.text[i])], text.colour, background};
        }
    }
    return true;
}

}  // namespace duvo
