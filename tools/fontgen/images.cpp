/*
 * Serialises the driver and stroked font images as byte vectors: a common header, a header for the
 * kind, then the tables. The common header holds the total size, so that is worked out before
 * anything is appended. For fonts, one pass over the glyphs fills a glyph table and a shared point
 * list, moving coordinates so that x starts at the glyph's left edge and y at the cap line of "H".
 */
#include "tools/fontgen/images.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/graphics/graphics_images.h"

namespace fontgen {

namespace {

constexpr int kFirstCharacter = 32;
constexpr int kCharacterCount = 95;

// Copies the entry's bytes as they lie in memory, so Entry must be trivially copyable, and the
// image takes on the host's byte order and any struct padding.
template <typename Entry>
void Append(std::vector<std::uint8_t>& image, const Entry& entry) {
    const std::size_t at = image.size();
    image.resize(at + sizeof entry);
    std::memcpy(image.data() + at, &entry, sizeof entry);
}

duvo::ImageHeader MakeImageHeader(const std::uint8_t (&magic)[4], std::size_t kindHeader_bytes,
                                  std::size_t image_bytes) {
    duvo::ImageHeader header{};
    std::memcpy(header.magic, magic, sizeof magic);
    header.version = duvo::kImageVersion;
    // Covers both headers, so it is also the offset at which the tables begin.
    header.headerSize_bytes = static_cast<std::uint16_t>(sizeof(duvo::ImageHeader) + kindHeader_bytes);
    header.imageSize_bytes = static_cast<std::uint32_t>(image_bytes);
    return header;
}

// kPenUp is excluded because a point with that x marks a pen lift.
bool FitsInt8(int value) { return value > duvo::kPenUp && value <= 127; }

}  // namespace

std::vector<std::uint8_t> BuildDriverImage() {
    const duvo::DriverHeader driver{3, 1};
    const duvo::DriverMode egaLow{0, 640, 200, 16};
    std::vector<std::uint8_t> image;
    Append(image, MakeImageHeader(duvo::kDriverMagic, sizeof driver,
                                  sizeof(duvo::ImageHeader) + sizeof driver + sizeof egaLow));
    Append(image, driver);
    Append(image, egaLow);
    return image;
}

std::optional<std::vector<std::uint8_t>> BuildStrokeFontImage(const std::vector<HersheyGlyph>& glyphs,
                                                              int fontNumber, int height_px) {
    if (glyphs.size() < kCharacterCount) {
        std::fprintf(stderr, "fontgen: a stroked font needs %d glyphs, the file has %zu\n", kCharacterCount,
                     glyphs.size());
        return std::nullopt;
    }
    const HersheyGlyph& capitalH = glyphs['H' - kFirstCharacter];
    int capLine = 0, baseline = 0;
    // y grows downwards, so the smallest y is the cap line and the largest the baseline. Pen lifts
    // are skipped because their y is a filler 0. An "H" from -12 to 9 gives a cap height of 21.
    for (bool first = true; const HersheyPoint& point : capitalH.points) {
        if (point.penUp) continue;
        capLine = first ? point.y : std::min(capLine, point.y);
        baseline = first ? point.y : std::max(baseline, point.y);
        first = false;
    }
    const int capHeight = baseline - capLine;

    std::vector<duvo::StrokeGlyph> table;
    std::vector<duvo::StrokePoint> points;
    for (int character = 0; character < kCharacterCount; ++character) {
        const HersheyGlyph& glyph = glyphs[static_cast<std::size_t>(character)];
        const int advance = glyph.right - glyph.left;
        if (advance < 0 || advance > 255) return std::nullopt;
        // points.size() is read before this glyph's points are added, so it is the index of its
        // first one. The stored count includes pen lifts, so the loop below must push exactly one
        // entry per source point.
        table.push_back({static_cast<std::uint16_t>(points.size()),
                         static_cast<std::uint16_t>(glyph.points.size()), static_cast<std::uint8_t>(advance), 0});
        for (const HersheyPoint& point : glyph.points) {
            // With left -8 and cap line -12, the point (-8, 9) becomes (0, 21). Strokes below the
            // baseline get a y above the cap height.
            const int x = point.x - glyph.left, y = point.y - capLine;
            if (point.penUp) {
                points.push_back({duvo::kPenUp, 0});
            } else if (FitsInt8(x) && FitsInt8(y)) {
                points.push_back({static_cast<std::int8_t>(x), static_cast<std::int8_t>(y)});
            } else {
                std::fprintf(stderr, "fontgen: glyph %d reaches outside the image's coordinates\n", character);
                return std::nullopt;
            }
        }
    }
    // The box for bytes without a glyph: two thirds of the cap height wide,
    // with a margin on either side.
    const int boxWidth = capHeight * 2 / 3, margin = 2;
    // The casts cannot overflow: the lowest point of "H" passed FitsInt8 above with y equal to
    // capHeight, so that is at most 127. A cap height of 21 gives a box 14 wide, from x 2 to 16,
    // and an advance of 18.
    const std::int8_t left = margin, right = static_cast<std::int8_t>(margin + boxWidth);
    const std::int8_t top = 0, bottom = static_cast<std::int8_t>(capHeight);
    table.push_back({static_cast<std::uint16_t>(points.size()), 5,
                     static_cast<std::uint8_t>(boxWidth + 2 * margin), 0});
    // Five points, matching the count in the table entry: the first corner is repeated to close
    // the outline.
    for (const duvo::StrokePoint corner : {duvo::StrokePoint{left, top}, duvo::StrokePoint{right, top},
                                           duvo::StrokePoint{right, bottom}, duvo::StrokePoint{left, bottom},
                                           duvo::StrokePoint{left, top}})
        points.push_back(corner);

    // kCharacterCount leaves out the box, so the table holds one entry more than the header
    // states, with the box last at index 95.
    const duvo::StrokeFontHeader font{static_cast<std::uint16_t>(fontNumber), kFirstCharacter, kCharacterCount,
                                      static_cast<std::uint16_t>(capHeight), static_cast<std::uint16_t>(height_px),
                                      static_cast<std::uint16_t>(points.size())};
    const std::size_t image_bytes = sizeof(duvo::ImageHeader) + sizeof font + table.size() * sizeof(duvo::StrokeGlyph) +
                                    points.size() * sizeof(duvo::StrokePoint);
    std::vector<std::uint8_t> image;
    Append(image, MakeImageHeader(duvo::kStrokeFontMagic, sizeof font, image_bytes));
    Append(image, font);
    for (const auto& glyph : table) Append(image, glyph);
    for (const auto& point : points) Append(image, point);
    return image;
}

}  // namespace fontgen
