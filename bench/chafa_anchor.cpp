/*
 * Has chafa encode an indexed picture as sixel or kitty bytes. The pixels are expanded to RGBA
 * through the PC palette, drawn on a canvas of the text screen's columns and rows, and printed
 * into a string that the caller owns.
 */
#include "bench/chafa_anchor.h"

#include <chafa.h>

#include <cstdint>
#include <vector>

#include "platform/pc_display.h"
#include "platform/pc_palette.h"

namespace duvo::bench {

std::string ChafaImage(const IndexedImage& image, ChafaProtocol protocol) {
    std::vector<std::uint8_t> rgba;
    for (std::uint8_t index : image.pixels) {
        // The mask keeps the index within 0-15.
        const Rgb colour = kPcPalette[index & 0x0F];
        rgba.insert(rgba.end(), {colour.red, colour.green, colour.blue, 0xFF});
    }
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_pixel_mode(config, protocol == ChafaProtocol::Sixel ? CHAFA_PIXEL_MODE_SIXELS
                                                                                : CHAFA_PIXEL_MODE_KITTY);
    // The division is whole, so the canvas matches the picture only if its size is a multiple of
    // the grid: 640 pixels over 80 columns give cells 8 wide.
    chafa_canvas_config_set_cell_geometry(config, image.width_px / kTextColumns, image.height_px / kTextRows);
    chafa_canvas_config_set_geometry(config, kTextColumns, kTextRows);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), image.width_px, image.height_px,
                                 image.width_px * 4);
    // The fallback description knows every protocol's sequences.
    ChafaTermInfo* terminal = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    GString* printed = chafa_canvas_print(canvas, terminal);
    // Copied by length before the GString that owns the bytes is freed.
    std::string bytes(printed->str, printed->len);
    g_string_free(printed, TRUE);
    chafa_term_info_unref(terminal);
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
    return bytes;
}

}  // namespace duvo::bench
