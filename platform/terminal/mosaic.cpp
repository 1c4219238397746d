#include "platform/terminal/mosaic.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "platform/cp437.h"
#include "platform/pc_palette.h"
#include "platform/terminal/console_characters.h"
#include "platform/terminal/mosaic_texts.h"
#include "platform/terminal/text_footprints.h"

namespace duvo {
namespace {

struct ChafaCanvasDeleter {
    void operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }
};
using CanvasPointer = std::unique_ptr<ChafaCanvas, ChafaCanvasDeleter>;

// A canvas of `rows` rows of 80 cells of 8x8 pixels in chafa's 16-colour
// mode. chafa's 16 colours are the ANSI ones, and each PC colour's RGB value
// is nearest to its own ANSI colour, so a cell's raw colours map straight
// back.
CanvasPointer NewCanvas(MosaicSymbols symbols, int rows) {
    // The program has one thread; chafa need not start more for a few cells.
    chafa_set_n_threads(1);
    ChafaSymbolMap* symbolMap = chafa_symbol_map_new();
    auto tags = static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_QUAD);
    if (symbols == MosaicSymbols::Sextants) tags = static_cast<ChafaSymbolTags>(tags | CHAFA_SYMBOL_TAG_SEXTANT);
    chafa_symbol_map_add_by_tags(symbolMap, tags);

    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, kTextColumns, rows);
    chafa_canvas_config_set_cell_geometry(config, kGraphicsCell_px, kGraphicsCell_px);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_INDEXED_16);
    chafa_canvas_config_set_symbol_map(config, symbolMap);
    // The frame has exactly the canvas's colours: no dithering and no
    // preprocessing, so every cell is matched on its own pixels alone.
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_work_factor(config, 1.0f);
    CanvasPointer canvas(chafa_canvas_new(config));
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(symbolMap);
    return canvas;
}

std::uint8_t PcColourOfAnsi(int ansi) {
    for (std::size_t pc = 0; pc < kPcToAnsi.size(); ++pc)
        if (kPcToAnsi[pc] == ansi) return static_cast<std::uint8_t>(pc);
    return 0;
}

using CellPixels = std::array<std::uint8_t, kGraphicsCell_px * kGraphicsCell_px>;

CellPixels PixelsOfCell(const GraphicsFrame& picture, int column, int row) {
    CellPixels pixels;
    for (int y = 0; y < kGraphicsCell_px; ++y)
        for (int x = 0; x < kGraphicsCell_px; ++x)
            pixels[static_cast<std::size_t>(y * kGraphicsCell_px + x)] = static_cast<std::uint8_t>(
                picture[static_cast<std::size_t>((row * kGraphicsCell_px + y) * kFrameWidth_px +
                                                 column * kGraphicsCell_px + x)] & 0x0F);
    return pixels;
}

// The picture without its texts, in blocks. A cell of one colour is a blank
// in that colour. Only the distinct mixed cells (edges, strokes, one of each
// fill pattern: a few dozen of the 2000) go through chafa's symbol search,
// packed side by side into a small canvas, which keeps a graphics screen's
// first frame quick.
void DrawBlocks(const PcDisplay& display, TerminalGrid& grid, MosaicSymbols symbols) {
    GraphicsFrame picture = display.frame;
    EraseTexts(display, picture);

    std::vector<CellPixels> distinct;
    std::map<CellPixels, int> indexOf;
    std::array<int, kTextColumns * kTextRows> cellIndex{};  // into `distinct`, or -1 for one colour
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const CellPixels pixels = PixelsOfCell(picture, column, row);
            int& index = cellIndex[static_cast<std::size_t>(row * kTextColumns + column)];
            if (std::all_of(pixels.begin(), pixels.end(), [&](std::uint8_t p) { return p == pixels[0]; })) {
                index = -1;
                CellAt(grid, column, row) = TerminalCell{U' ', pixels[0], pixels[0]};
                continue;
            }
            const auto [it, added] = indexOf.try_emplace(pixels, static_cast<int>(distinct.size()));
            if (added) distinct.push_back(pixels);
            index = it->second;
        }
    }
    if (distinct.empty()) return;

    const int rows = static_cast<int>((distinct.size() + kTextColumns - 1) / kTextColumns);
    const int width_px = kTextColumns * kGraphicsCell_px;
    const int height_px = rows * kGraphicsCell_px;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width_px * height_px * 3), 0);
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        const int toColumn = static_cast<int>(i) % kTextColumns, toRow = static_cast<int>(i) / kTextColumns;
        for (int y = 0; y < kGraphicsCell_px; ++y) {
            for (int x = 0; x < kGraphicsCell_px; ++x) {
                const Rgb& colour = kPcPalette[distinct[i][static_cast<std::size_t>(y * kGraphicsCell_px + x)]];
                const auto at = static_cast<std::size_t>(
                    ((toRow * kGraphicsCell_px + y) * width_px + toColumn * kGraphicsCell_px + x) * 3);
                rgb[at] = colour.red;
                rgb[at + 1] = colour.green;
                rgb[at + 2] = colour.blue;
            }
        }
    }
    const CanvasPointer canvas = NewCanvas(symbols, rows);
    chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGB8, rgb.data(), width_px, height_px, width_px * 3);
    std::vector<TerminalCell> matched(distinct.size());
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        const int column = static_cast<int>(i) % kTextColumns, row = static_cast<int>(i) / kTextColumns;
        gint foreground = 0, background = 0;
        chafa_canvas_get_raw_colors_at(canvas.get(), column, row, &foreground, &background);
        const std::uint8_t back = background >= 0 ? PcColourOfAnsi(background) : 0;
        // A blank cell has no foreground of its own.
        const std::uint8_t fore = foreground >= 0 ? PcColourOfAnsi(foreground) : back;
        matched[i] = TerminalCell{static_cast<char32_t>(chafa_canvas_get_char_at(canvas.get(), column, row)), fore, back};
    }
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
                          TerminalGrid& grid) {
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
}

}  // namespace duvo
