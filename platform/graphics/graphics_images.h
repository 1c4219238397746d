#pragma once

// The binary layout of the graphics images built into the program: the
// EGA/VGA driver image and the stroked font images. tools/fontgen writes them
// at build time; the kernel checks every field before it registers one, so a
// damaged image is refused instead of being drawn from.
//
// All fields are little-endian. Every image starts with an ImageHeader; the
// kind-specific header follows it directly, then the tables.
//
// Driver image                       Stroked font image
//   0  ImageHeader (12 bytes)          0  ImageHeader (12 bytes)
//  12  DriverHeader (4 bytes)         12  StrokeFontHeader (12 bytes)
//  16  DriverMode[modeCount]          24  StrokeGlyph[characterCount + 1]
//                                      .. StrokePoint[pointCount]

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace duvo {

static_assert(std::endian::native == std::endian::little, "images are read in place as little-endian");

inline constexpr std::uint16_t kImageVersion = 1;

struct ImageHeader {                // offset
    std::uint8_t magic[4];          //  0  "DVGD" for a driver, "DVSF" for a stroked font
    std::uint16_t version;          //  4  kImageVersion
    std::uint16_t headerSize_bytes; //  6  ImageHeader plus the kind's header
    std::uint32_t imageSize_bytes;  //  8  the whole image
};
static_assert(sizeof(ImageHeader) == 12 && offsetof(ImageHeader, imageSize_bytes) == 8);

inline constexpr std::uint8_t kDriverMagic[4] = {'D', 'V', 'G', 'D'};
inline constexpr std::uint8_t kStrokeFontMagic[4] = {'D', 'V', 'S', 'F'};

// ---- Driver image: which graphics modes the driver offers.

struct DriverHeader {               // offset
    std::uint16_t driverNumber;     // 12  3 for EGA/VGA
    std::uint16_t modeCount;        // 14  entries in the mode table
};
static_assert(sizeof(DriverHeader) == 4);

struct DriverMode {                 // offset within the entry
    std::uint16_t modeNumber;       //  0  as passed to InitGraph
    std::uint16_t width_px;         //  2
    std::uint16_t height_px;        //  4
    std::uint16_t colorCount;       //  6
};
static_assert(sizeof(DriverMode) == 8);

// ---- Stroked font image.
//
// Glyph coordinates are font units: x from the glyph's left edge to the
// right, y from the cap line downwards, so the baseline is y = capHeight.
// A point whose x is kPenUp lifts the pen: the next point starts a new stroke.

struct StrokeFontHeader {           // offset
    std::uint16_t fontNumber;       // 12  1 Triplex, 2 Small, 3 SansSerif, 4 Gothic
    std::uint16_t firstCharacter;   // 14  code of the first glyph (32)
    std::uint16_t characterCount;   // 16  glyphs for firstCharacter onwards; one more entry follows: the
                                    //     glyph for every other byte
    std::uint16_t capHeight_units;  // 18  baseline minus cap line
    std::uint16_t height_px;        // 20  pixel rows from cap line to baseline, both included, at size 1
    std::uint16_t pointCount;       // 22  entries in the point table
};
static_assert(sizeof(StrokeFontHeader) == 12);

struct StrokeGlyph {                // offset within the entry
    std::uint16_t firstPoint;       //  0  index into the point table
    std::uint16_t pointCount;       //  2
    std::uint8_t advance_units;     //  4  how far the pen moves on
    std::uint8_t reserved;          //  5  0
};
static_assert(sizeof(StrokeGlyph) == 6);

struct StrokePoint {
    std::int8_t x_units;
    std::int8_t y_units;
};
static_assert(sizeof(StrokePoint) == 2);

inline constexpr std::int8_t kPenUp = -128;

// Reads one table entry or header out of image bytes. The images are byte
// arrays, so entries are copied out rather than pointed at (no alignment or
// aliasing assumptions).
template <typename Entry>
Entry ReadEntry(std::span<const std::uint8_t> bytes, std::size_t offset_bytes, std::size_t index = 0) {
    Entry entry;
    std::memcpy(&entry, bytes.data() + offset_bytes + index * sizeof(Entry), sizeof(Entry));
    return entry;
}

// Views of a checked image. They point into the image, which must outlive
// them (the built-in images live as long as the program).

struct DriverImageView {
    std::span<const std::uint8_t> image;
    DriverHeader header{};

    DriverMode Mode(std::size_t index) const;
};

struct StrokeFontView {
    std::span<const std::uint8_t> image;
    StrokeFontHeader header{};

    // The glyph that draws `character`: its own, or the one for bytes the
    // font has no glyph for.
    StrokeGlyph GlyphFor(std::uint8_t character) const;
    StrokePoint Point(std::size_t index) const;
};

// The whole image checked: magic, version, header and table sizes against the
// image size, and every table index in range. A driver must offer only modes
// the 640x200 16-colour display can show.
std::optional<DriverImageView> CheckDriverImage(std::span<const std::uint8_t> image);
std::optional<StrokeFontView> CheckStrokeFontImage(std::span<const std::uint8_t> image);

}  // namespace duvo
