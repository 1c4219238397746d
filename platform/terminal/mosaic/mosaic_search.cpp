#include "platform/terminal/mosaic/mosaic_search.h"

#include <limits>

#include "platform/pc_palette.h"

namespace duvo {
namespace {

int SquaredDistance(const Rgb& a, const Rgb& b) {
    const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

// Rec. 709 luminance weights on the palette's own values: only their order
// matters, and no two PC colours share one.
constexpr std::array<long, 16> Luminances() {
    std::array<long, 16> luminances{};
    for (std::size_t i = 0; i < luminances.size(); ++i)
        luminances[i] = 2126L * kPcPalette[i].red + 7152L * kPcPalette[i].green + 722L * kPcPalette[i].blue;
    return luminances;
}
constexpr std::array<long, 16> kLuminances = Luminances();

}  // namespace

bool Brighter(std::uint8_t a, std::uint8_t b) { return kLuminances[a & 0x0F] > kLuminances[b & 0x0F]; }

TerminalCell NearestCell(const CellPixels& pixels, MosaicSymbols symbols) {
    // The colours present, and where each is. A pixel's cost of showing a
    // colour depends only on the pixel's own colour, so the cost of a colour
    // over any set of pixels is the sum, over the colours present, of their
    // distance to it times how many of them the set holds: a popcount per
    // colour instead of a sum per pixel.
    //
    // Only the first `count` entries of these tables are used, and so only
    // they are filled: zeroing them all for every cell would be much of the
    // work for a cell of two or three colours.
    std::array<std::uint8_t, 16> colours;
    std::array<std::uint64_t, 16> where;
    std::array<std::size_t, 16> indexOf;
    std::size_t count = 0;
    std::uint16_t seen = 0;
    for (std::size_t p = 0; p < pixels.size(); ++p) {
        const std::uint8_t pixel = pixels[p];
        if (!((seen >> pixel) & 1)) {
            indexOf[pixel] = count;
            where[count] = 0;
            colours[count++] = pixel;
        }
        seen = static_cast<std::uint16_t>(seen | (1u << pixel));
        where[indexOf[pixel]] |= std::uint64_t{1} << p;
    }
    std::array<std::array<long, 16>, 16> distance;
    std::array<long, 16> total;
    for (std::size_t i = 0; i < count; ++i) {
        total[i] = 0;
        for (std::size_t j = 0; j < count; ++j) {
            distance[i][j] = SquaredDistance(kPcPalette[colours[i]], kPcPalette[colours[j]]);
            total[i] += distance[i][j] * PixelCount(where[j]);
        }
    }
    long bestError = std::numeric_limits<long>::max();
    bool bestLarge = false;
    TerminalCell best{U' ', colours[0], colours[0]};
    for (const ShapedCharacter& candidate : MosaicCharacters(symbols)) {
        // How many pixels of each colour the shape covers.
        std::array<long, 16> covered;
        for (std::size_t j = 0; j < count; ++j) covered[j] = PixelCount(candidate.shape & where[j]);
        // The foreground's cost over the shape and the background's over
        // the rest are independent: each is the least of its own.
        long bestFront = std::numeric_limits<long>::max(), bestBack = std::numeric_limits<long>::max();
        std::size_t front = 0, back = 0;
        for (std::size_t i = 0; i < count; ++i) {
            long over = 0;
            for (std::size_t j = 0; j < count; ++j) over += distance[i][j] * covered[j];
            if (over < bestFront || (over == bestFront && Brighter(colours[i], colours[front])))
                bestFront = over, front = i;
            const long under = total[i] - over;
            if (under < bestBack || (under == bestBack && Brighter(colours[i], colours[back])))
                bestBack = under, back = i;
        }
        const long error = (candidate.shape ? bestFront : 0) + bestBack;
        // On a tie, a character drawing the fewer pixels in front, as the
        // exact shapes have it (cell_shapes.h), then the earlier one.
        const bool large = PixelCount(candidate.shape) > 32;
        if (error < bestError || (error == bestError && bestLarge && !large)) {
            bestError = error;
            bestLarge = large;
            const std::uint8_t background = colours[back];
            best = TerminalCell{candidate.character, candidate.shape ? colours[front] : background, background};
        }
    }
    return best;
}

std::vector<TerminalCell> NearestCells(const std::vector<CellPixels>& cells, MosaicSymbols symbols) {
    std::vector<TerminalCell> matched;
    matched.reserve(cells.size());
    for (const CellPixels& pixels : cells) matched.push_back(NearestCell(pixels, symbols));
    return matched;
}

}  // namespace duvo
