#include "platform/terminal/pixels/graphics_output.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "platform/pc_palette.h"
#include "platform/terminal/pixels/frame_scaling.h"
#include "platform/terminal/pixels/kitty_graphics.h"
#include "platform/terminal/pixels/kitty_png.h"
#include "platform/terminal/pixels/sixel_graphics.h"
#include "platform/terminal/pixels/title_picture.h"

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

// A sixel band's height: the terminal draws an image six pixel rows at a
// time.
constexpr int kSixelBandRows = 6;

// A cell size that would make a picture larger than this is not believed.
constexpr int kMaxPicture_px = 8192;

// The title and the charts of a long look through the days: each entry is
// a few KB of runs and the image, 2-20 KB.
constexpr std::size_t kKeptEncodings = 64;

std::optional<CellSize> Believable(std::optional<CellSize> cell) {
    // Divided, not multiplied: the size comes from the terminal's answer and
    // may be anything an int holds.
    if (!cell || cell->width_px < 1 || cell->height_px < 1 || cell->width_px > kMaxPicture_px / kTextColumns ||
        cell->height_px > kMaxPicture_px / kTextRows)
        return std::nullopt;
    return cell;
}

std::string Framed(std::string_view before, const std::string& image, std::string_view after) {
    if (image.empty()) return {};
    std::string out(kSaveCursor);
    out += before;
    out += image;
    out += after;
    out += kRestoreCursor;
    return out;
}

}  // namespace

PixelPicture::PixelPicture(GraphicsMethod method, SixelBands bands) : method_(method), bands_(bands) {
    if (method_ == GraphicsMethod::Kitty) {
        const PrebuiltPicture title = TitlePicture();
        encoded_.push_back(
            Encoded{std::string(title.frameRuns), kFrameWidth_px, kFrameHeight_px, std::string(title.png)});
    }
}

const std::string& PixelPicture::Encode(const PcDisplay& display, int width_px, int height_px) {
    for (auto it = encoded_.begin(); it != encoded_.end(); ++it) {
        if (it->width_px == width_px && it->height_px == height_px && FrameHasRuns(display.frame, it->frameRuns)) {
            if (it != encoded_.begin()) {
                Encoded found = std::move(*it);
                encoded_.erase(it);
                encoded_.push_front(std::move(found));
            }
            return encoded_.front().image;
        }
    }
    const IndexedImage image = ScaleFrame(display, width_px, height_px);
    std::string bytes;
    if (method_ == GraphicsMethod::Kitty) {
        const auto png = EncodeIndexedPng(image, kPcPalette);
        bytes.assign(png.begin(), png.end());
    } else {
        bytes = EncodeSixel(image);
    }
    if (encoded_.size() == kKeptEncodings) encoded_.pop_back();
    encoded_.push_front(Encoded{FrameRuns(display.frame), width_px, height_px, std::move(bytes)});
    return encoded_.front().image;
}

bool PixelPicture::CanShow(std::optional<CellSize> cell) const {
    // Sixel is placed pixel for pixel at the cell size; kitty scales itself.
    return method_ == GraphicsMethod::Kitty || Believable(cell).has_value();
}

std::string PixelPicture::Show(const PcDisplay& display, std::optional<CellSize> cell, int rows, int terminalRows) {
    rows = std::clamp(rows, 1, kTextRows);
    terminalRows = std::max(terminalRows, rows);
    cell = Believable(cell);
    if (shown_ && shown_->cell == cell && shown_->rows == rows && shown_->terminalRows == terminalRows &&
        shown_->frame == display.frame)
        return {};
    if (!CanShow(cell)) return Remove();

    std::string out;
    if (method_ == GraphicsMethod::Kitty) {
        const std::string& png = Encode(display, kFrameWidth_px, kFrameHeight_px);
        if (!png.empty()) {
            const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
            out = Framed(kHome, KittyPlaceImage(bytes, kTextColumns, rows), "");
        }
    } else {
        // At home too: some terminals cut a display-mode image short by the
        // cursor's distance from the left edge.
        int height_px = cell->height_px * rows;
        if (bands_ == SixelBands::AboveLastRow) {
            const int lastRowTop_px = (terminalRows - 1) * cell->height_px;
            height_px = std::min(height_px, lastRowTop_px / kSixelBandRows * kSixelBandRows + kSixelBandRows);
        }
        out = Framed(std::string(kHome) + std::string(kSixelDisplayModeOn),
                     Encode(display, cell->width_px * kTextColumns, height_px), kSixelDisplayModeOff);
    }
    if (out.empty()) return Remove();
    shown_ = Shown{cell, rows, terminalRows, display.frame};
    return out;
}

std::string PixelPicture::Remove() {
    const bool kittyImageShown = shown_ && method_ == GraphicsMethod::Kitty;
    shown_.reset();
    return kittyImageShown ? KittyDeleteImage() : std::string();
}

}  // namespace duvo
