/*
 * Builds the bytes that put the scaled frame on the terminal and remembers in shown_ what was last
 * sent. Show compares against that record to avoid sending the same picture twice, and Remove
 * clears it, so the next Show starts afresh.
 */
#include "platform/terminal/graphics_output.h"

#include <string_view>

#include "platform/pc_palette.h"
#include "platform/terminal/frame_scaling.h"
#include "platform/terminal/kitty_graphics.h"
#include "platform/terminal/kitty_png.h"
#include "platform/terminal/sixel_graphics.h"

namespace duvo {
namespace {

constexpr std::string_view kSaveCursor =
    "\x1b"
    "7";
constexpr std::string_view kRestoreCursor =
    "\x1b"
    "8";
constexpr std::string_view kHome = "\x1b[H";
constexpr std::string_view kSixelDisplayModeOn = "\x1b[?80h";
constexpr std::string_view kSixelDisplayModeOff = "\x1b[?80l";

// A cell size that would make a picture larger than this is not believed.
constexpr int kMaxPicture_px = 8192;

// The height is checked for the full kTextRows, even if fewer rows are shown. A width of 102
// passes (102 * 80 = 8160), 103 does not (8240).
std::optional<CellSize> Believable(std::optional<CellSize> cell) {
    if (!cell || cell->width_px < 1 || cell->height_px < 1 || cell->width_px * kTextColumns > kMaxPicture_px ||
        cell->height_px * kTextRows > kMaxPicture_px)
        return std::nullopt;
    return cell;
}

std::string Framed(std::string_view before, const std::string& image, std::string_view after) {
    // No image means no bytes at all, which is how Show notices that encoding failed.
    if (image.empty()) return {};
    std::string out(kSaveCursor);
    out += before;
    out += image;
    out += after;
    out += kRestoreCursor;
    return out;
}

}  // namespace

std::string PixelPicture::Show(const PcDisplay& display, std::optional<CellSize> cell, int rows) {
    cell = Believable(cell);
    // Compared after the cell size is checked, so a size not believed counts the same as none.
    if (shown_ && shown_->cell == cell && shown_->rows == rows && shown_->frame == display.frame) return {};
    // For sixel this returns no bytes but forgets the picture, so it is sent again once a size is
    // known.
    if (method_ == GraphicsMethod::Sixel && !cell) return Remove();

    const int width_px = cell ? cell->width_px * kTextColumns : kFrameWidth_px;
    const int height_px = cell ? cell->height_px * rows : kFrameHeight_px;
    const IndexedImage image = ScaleFrame(display, width_px, height_px);
    std::string out;
    if (method_ == GraphicsMethod::Kitty) {
        const auto png = EncodeIndexedPng(image, kPcPalette);
        if (!png.empty()) out = Framed(kHome, KittyPlaceImage(png, kTextColumns, rows), "");
    } else {
        // At home too: some terminals cut a display-mode image short by the
        // cursor's distance from the left edge.
        out = Framed(std::string(kHome) + std::string(kSixelDisplayModeOn), EncodeSixel(image), kSixelDisplayModeOff);
    }
    // A failed encoding leaves nothing recorded, so the next call tries again, and an older kitty
    // image is deleted rather than left showing a stale frame.
    if (out.empty()) return Remove();
    shown_ = Shown{cell, rows, display.frame};
    return out;
}

std::string PixelPicture::Remove() {
    // Must be read before the reset, which clears the record it depends on.
    const bool kittyImageShown = shown_ && method_ == GraphicsMethod::Kitty;
    shown_.reset();
    return kittyImageShown ? KittyDeleteImage() : std::string();
}

}  // namespace duvo
