#include "platform/terminal/mosaic/cell_shapes.h"

#include <algorithm>

namespace duvo {
namespace {

// A shape is the pixels a character's foreground covers: bit y * 8 + x.
using Shape = std::uint64_t;

const std::uint8_t* CellStart(const GraphicsFrame& frame, int column, int row) {
    return frame.data() + static_cast<std::size_t>(row * kGraphicsCell_px * kFrameWidth_px + column * kGraphicsCell_px);
}

// Bit x set where byte x of a word from BytesEqual has bit 7 set: the
// multiplication moves each byte's bit to its own place in the top byte,
// and no two of its products overlap.
Shape RowShape(std::uint64_t bytes) { return ((bytes >> 7) * 0x0102040810204080) >> 56; }

constexpr Shape Rows(int top, int bottom) {  // rows top..bottom-1
    Shape shape = 0;
    for (int y = top; y < bottom; ++y) shape |= Shape{0xFF} << (8 * y);
    return shape;
}

constexpr Shape Columns(int left, int right) {  // columns left..right-1
    Shape shape = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = left; x < right; ++x) shape |= Shape{1} << (8 * y + x);
    return shape;
}

constexpr Shape kTopLeft = Rows(0, 4) & Columns(0, 4);
constexpr Shape kTopRight = Rows(0, 4) & Columns(4, 8);
constexpr Shape kBottomLeft = Rows(4, 8) & Columns(0, 4);
constexpr Shape kBottomRight = Rows(4, 8) & Columns(4, 8);

// The block elements of U+2580-U+259F that a mosaic in blocks and quadrants
// uses (the shades are not shapes). Of the halves, which can be drawn either
// way round, the first listed is the one chafa's search settles on.
constexpr std::array<ShapedCharacter, 28> kShapedCharacters{{
    {U'\u2580', Rows(0, 4)},
    {U'\u2590', Columns(4, 8)},
    {U'\u259E', kTopRight | kBottomLeft},
    {U'\u2581', Rows(7, 8)},
    {U'\u2582', Rows(6, 8)},
    {U'\u2583', Rows(5, 8)},
    {U'\u2584', Rows(4, 8)},
    {U'\u2585', Rows(3, 8)},
    {U'\u2586', Rows(2, 8)},
    {U'\u2587', Rows(1, 8)},
    {U'\u2589', Columns(0, 7)},
    {U'\u258A', Columns(0, 6)},
    {U'\u258B', Columns(0, 5)},
    {U'\u258C', Columns(0, 4)},
    {U'\u258D', Columns(0, 3)},
    {U'\u258E', Columns(0, 2)},
    {U'\u258F', Columns(0, 1)},
    {U'\u2594', Rows(0, 1)},
    {U'\u2595', Columns(7, 8)},
    {U'\u2596', kBottomLeft},
    {U'\u2597', kBottomRight},
    {U'\u2598', kTopLeft},
    {U'\u2599', kTopLeft | kBottomLeft | kBottomRight},
    {U'\u259A', kTopLeft | kBottomRight},
    {U'\u259B', kTopLeft | kTopRight | kBottomLeft},
    {U'\u259C', kTopLeft | kTopRight | kBottomRight},
    {U'\u259D', kTopRight},
    {U'\u259F', kTopRight | kBottomLeft | kBottomRight},
}};

// A sextant's six parts: two columns of four pixels, rows of three, two
// and three pixels.
constexpr Shape SextantShape(int pattern) {
    constexpr int kTop[] = {0, 3, 5}, kBottom[] = {3, 5, 8};
    Shape shape = 0;
    for (int part = 0; part < 6; ++part)
        if ((pattern >> part) & 1)
            shape |= Rows(kTop[part / 2], kBottom[part / 2]) & Columns(4 * (part % 2), 4 * (part % 2) + 4);
    return shape;
}

// U+1FB00-U+1FB3B: the sextant patterns 1-62 but for the two halves,
// which are U+258C and U+2590.
constexpr std::array<ShapedCharacter, 60> Sextants() {
    std::array<ShapedCharacter, 60> sextants{};
    std::size_t next = 0;
    for (int pattern = 1; pattern < 63; ++pattern) {
        if (pattern == 21 || pattern == 42) continue;
        sextants[next] = {static_cast<char32_t>(0x1FB00 + next), SextantShape(pattern)};
        ++next;
    }
    return sextants;
}

template <std::size_t N, std::size_t M>
constexpr std::array<ShapedCharacter, N + M> Joined(const std::array<ShapedCharacter, N>& a,
                                                    const std::array<ShapedCharacter, M>& b) {
    std::array<ShapedCharacter, N + M> joined{};
    for (std::size_t i = 0; i < N; ++i) joined[i] = a[i];
    for (std::size_t i = 0; i < M; ++i) joined[N + i] = b[i];
    return joined;
}

constexpr std::array<ShapedCharacter, 1> kBlankOnly{{{U' ', 0}}};
constexpr std::array<ShapedCharacter, 5> kHalfBlocks{{
    {U' ', 0},
    {U'\u2580', Rows(0, 4)},
    {U'\u2584', Rows(4, 8)},
    {U'\u258C', Columns(0, 4)},
    {U'\u2590', Columns(4, 8)},
}};
constexpr auto kBlocksAndQuadrants = Joined(kBlankOnly, kShapedCharacters);
constexpr auto kWithSextants = Joined(kBlocksAndQuadrants, Sextants());

}  // namespace

std::span<const ShapedCharacter> MosaicCharacters(MosaicSymbols symbols) {
    switch (symbols) {
        case MosaicSymbols::Blanks: return kBlankOnly;
        case MosaicSymbols::HalfBlocks: return kHalfBlocks;
        case MosaicSymbols::BlocksAndQuadrants: return kBlocksAndQuadrants;
        case MosaicSymbols::Sextants: return kWithSextants;
    }
    return kBlankOnly;
}

CellPixels PixelsOfCell(const GraphicsFrame& frame, int column, int row) {
    // A row of the cell is one 64-bit word.
    CellPixels pixels;
    const std::uint8_t* rowStart = CellStart(frame, column, row);
    for (std::size_t y = 0; y < kGraphicsCell_px; ++y, rowStart += kFrameWidth_px) {
        const std::uint64_t colours = EightPixels(rowStart) & kColourBits;
        std::memcpy(pixels.data() + y * kGraphicsCell_px, &colours, sizeof colours);
    }
    return pixels;
}

std::optional<std::uint8_t> SolidColour(const GraphicsFrame& frame, int column, int row) {
    // Eight pixels at a time: each row of the cell is one 64-bit word.
    const std::uint8_t* rowStart = CellStart(frame, column, row);
    const auto colour = static_cast<std::uint8_t>(rowStart[0] & 0x0F);
    const std::uint64_t solid = colour * kEachByte;
    for (int y = 0; y < kGraphicsCell_px; ++y, rowStart += kFrameWidth_px)
        if ((EightPixels(rowStart) & kColourBits) != solid) return std::nullopt;
    return colour;
}

std::optional<Shape> ShapeOfCharacter(char32_t character) {
    if (character == U' ') return Shape{0};
    if (character == U'\u2588') return ~Shape{0};
    for (const ShapedCharacter& candidate : kShapedCharacters)
        if (candidate.character == character) return candidate.shape;
    return std::nullopt;
}

std::optional<TwoColours> SplitTwoColours(const CellPixels& pixels) {
    const std::uint8_t first = pixels[0];
    const auto second = std::find_if(pixels.begin(), pixels.end(), [first](std::uint8_t pixel) { return pixel != first; });
    if (second == pixels.end()) return std::nullopt;  // one colour
    const std::uint8_t other = *second;
    // A row at a time: each row of the cell is one 64-bit word.
    Shape otherShape = 0;
    for (std::size_t y = 0; y < kGraphicsCell_px; ++y) {
        const std::uint64_t row = EightPixels(pixels.data() + y * kGraphicsCell_px);
        const std::uint64_t inOther = BytesEqual(row, other);
        if ((BytesEqual(row, first) | inOther) != kHighBits) return std::nullopt;  // a third colour
        otherShape |= RowShape(inOther) << (kGraphicsCell_px * y);
    }
    return TwoColours{first, other, otherShape};
}

std::optional<TerminalCell> ExactShape(const CellPixels& pixels) {
    const std::optional<TwoColours> split = SplitTwoColours(pixels);
    if (!split) return std::nullopt;
    const auto [first, other, otherShape] = *split;

    // Where a character can show the cell both ways round, the colour with
    // fewer pixels (the line, not what is around it) goes in front, as with
    // chafa, so runs of such cells share their colours.
    const int otherCount = PixelCount(otherShape);
    std::optional<TerminalCell> found;
    for (const ShapedCharacter& candidate : kShapedCharacters) {
        if (candidate.shape == otherShape) {
            if (otherCount <= 32) return TerminalCell{candidate.character, other, first};
            found = found.value_or(TerminalCell{candidate.character, other, first});
        }
        if (candidate.shape == ~otherShape) {
            if (otherCount >= 32) return TerminalCell{candidate.character, first, other};
            found = found.value_or(TerminalCell{candidate.character, first, other});
        }
    }
    return found;
}

}  // namespace duvo
