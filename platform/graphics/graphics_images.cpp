/*
 * Checks driver and stroked font images and reads entries from their tables. The check functions
 * test the shared header, copy out the kind's header, match the table sizes against the image size
 * and only then walk the entries, each step relying on the one before for its bounds. Mode,
 * GlyphFor and Point compute offsets from the view's header with no bounds check, so they need a
 * view that passed, and Mode and Point an index within the table.
 */
#include "platform/graphics/graphics_images.h"

#include "platform/pc_display.h"

namespace duvo {

namespace {

constexpr std::size_t kDriverModesOffset_bytes = sizeof(ImageHeader) + sizeof(DriverHeader);
constexpr std::size_t kGlyphTableOffset_bytes = sizeof(ImageHeader) + sizeof(StrokeFontHeader);
constexpr int kDisplayColors = 16;

// The part every image shares: the magic, the version, and header and image
// sizes that agree with the bytes actually there.
bool HasImageHeader(std::span<const std::uint8_t> image, const std::uint8_t (&magic)[4], std::size_t kindHeader_bytes) {
    // Has to come first: ReadEntry copies without a bounds check and would run past the end of a
    // shorter image.
    if (image.size() < sizeof(ImageHeader) + kindHeader_bytes) return false;
    const auto header = ReadEntry<ImageHeader>(image, 0);
    return std::memcmp(header.magic, magic, sizeof magic) == 0 && header.version == kImageVersion &&
           header.headerSize_bytes == sizeof(ImageHeader) + kindHeader_bytes && header.imageSize_bytes == image.size();
}

}  // namespace

DriverMode DriverImageView::Mode(std::size_t index) const {
    return ReadEntry<DriverMode>(image, kDriverModesOffset_bytes, index);
}

StrokeGlyph StrokeFontView::GlyphFor(std::uint8_t character) const {
    // With firstCharacter 32 and characterCount 95, 'A' (65) takes entry 33; byte 200 gives 168,
    // which is out of range, and takes entry 95, the extra one after the characters' own.
    const int index = character - header.firstCharacter;
    const bool hasOwn = index >= 0 && index < header.characterCount;
    return ReadEntry<StrokeGlyph>(image, kGlyphTableOffset_bytes,
                                  static_cast<std::size_t>(hasOwn ? index : header.characterCount));
}

StrokePoint StrokeFontView::Point(std::size_t index) const {
    // The points follow characterCount + 1 glyphs: 95 characters put them at 24 + 96 * 6 = 600.
    const std::size_t pointsOffset_bytes = kGlyphTableOffset_bytes + (header.characterCount + 1u) * sizeof(StrokeGlyph);
    return ReadEntry<StrokePoint>(image, pointsOffset_bytes, index);
}

std::optional<DriverImageView> CheckDriverImage(std::span<const std::uint8_t> image) {
    if (!HasImageHeader(image, kDriverMagic, sizeof(DriverHeader))) return std::nullopt;
    const DriverImageView view{image, ReadEntry<DriverHeader>(image, sizeof(ImageHeader))};
    if (view.header.modeCount == 0 ||
        image.size() != kDriverModesOffset_bytes + view.header.modeCount * sizeof(DriverMode))
        return std::nullopt;
    for (std::size_t i = 0; i < view.header.modeCount; ++i) {
        const DriverMode mode = view.Mode(i);
        if (mode.width_px != kFrameWidth_px || mode.height_px != kFrameHeight_px || mode.colorCount != kDisplayColors)
            return std::nullopt;
    }
    return view;
}

std::optional<StrokeFontView> CheckStrokeFontImage(std::span<const std::uint8_t> image) {
    if (!HasImageHeader(image, kStrokeFontMagic, sizeof(StrokeFontHeader))) return std::nullopt;
    const StrokeFontView view{image, ReadEntry<StrokeFontHeader>(image, sizeof(ImageHeader))};
    const StrokeFontHeader& header = view.header;
    if (header.fontNumber < 1 || header.fontNumber > 4 || header.firstCharacter + header.characterCount > 256 ||
        header.capHeight_units == 0 || header.height_px == 0)
        return std::nullopt;
    const std::size_t glyphCount = header.characterCount + 1u;
    if (image.size() !=
        kGlyphTableOffset_bytes + glyphCount * sizeof(StrokeGlyph) + header.pointCount * sizeof(StrokePoint))
        return std::nullopt;
    for (std::size_t i = 0; i < glyphCount; ++i) {
        const auto glyph = ReadEntry<StrokeGlyph>(image, kGlyphTableOffset_bytes, i);
        // The 16-bit fields are added as int, so the sum cannot wrap; a glyph without points may
        // start at pointCount itself.
        if (glyph.firstPoint + glyph.pointCount > header.pointCount) return std::nullopt;
    }
    return view;
}

}  // namespace duvo
