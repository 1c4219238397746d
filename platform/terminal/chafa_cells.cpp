#include "platform/terminal/chafa_cells.h"

#include <chafa.h>

#include <algorithm>
#include <memory>

#include "platform/pc_palette.h"

namespace duvo {
namespace {

struct ChafaCanvasDeleter {
    void operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }
};
using CanvasPointer = std::unique_ptr<ChafaCanvas, ChafaCanvasDeleter>;

// A canvas of `rows` rows of `columns` cells of 8x8 pixels in chafa's 16-colour
// mode. chafa's 16 colours are the ANSI ones, and each PC colour's RGB value
// is nearest to its own ANSI colour, so a cell's raw colours map straight
// back.
CanvasPointer NewCanvas(MosaicSymbols symbols, int columns, int rows) {
    // The program has one thread; chafa need not start more for a few cells.
    chafa_set_n_threads(1);
    ChafaSymbolMap* symbolMap = chafa_symbol_map_new();
    auto tags = static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_QUAD);
    if (symbols == MosaicSymbols::Sextants) tags = static_cast<ChafaSymbolTags>(tags | CHAFA_SYMBOL_TAG_SEXTANT);
    chafa_symbol_map_add_by_tags(symbolMap, tags);

    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, columns, rows);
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

}  // namespace

std::vector<TerminalCell> NearestCells(const std::vector<CellPixels>& cells, MosaicSymbols symbols) {
    if (cells.empty()) return {};
    // chafa searches every cell of its canvas, so the canvas holds no more
    // cells than it is given, but for less than a row.
    const int count = static_cast<int>(cells.size());
    const int rows = (count + kTextColumns - 1) / kTextColumns;
    const int columns = (count + rows - 1) / rows;
    const int width_px = columns * kGraphicsCell_px;
    const int height_px = rows * kGraphicsCell_px;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width_px * height_px * 3), 0);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int toColumn = static_cast<int>(i) % columns, toRow = static_cast<int>(i) / columns;
        for (int y = 0; y < kGraphicsCell_px; ++y) {
            for (int x = 0; x < kGraphicsCell_px; ++x) {
                const Rgb& colour = kPcPalette[cells[i][static_cast<std::size_t>(y * kGraphicsCell_px + x)]];
                const auto at = static_cast<std::size_t>(
                    ((toRow * kGraphicsCell_px + y) * width_px + toColumn * kGraphicsCell_px + x) * 3);
                rgb[at] = colour.red;
                rgb[at + 1] = colour.green;
                rgb[at + 2] = colour.blue;
            }
        }
    }
    const CanvasPointer canvas = NewCanvas(symbols, columns, rows);
    chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGB8, rgb.data(), width_px, height_px, width_px * 3);
    std::vector<TerminalCell> matched(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        gint foreground = 0, background = 0;
        chafa_canvas_get_raw_colors_at(canvas.get(), column, row, &foreground, &background);
        const std::uint8_t back = background >= 0 ? PcColourOfAnsi(background) : 0;
        // A blank cell has no foreground of its own.
        const std::uint8_t fore = foreground >= 0 ? PcColourOfAnsi(foreground) : back;
        matched[i] = TerminalCell{static_cast<char32_t>(chafa_canvas_get_char_at(canvas.get(), column, row)), fore, back};
    }
    return matched;
}

}  // namespace duvo
