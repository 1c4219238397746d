#include "platform/terminal/mosaic_search.h"

#include <bit>
#include <limits>

#include "platform/pc_palette.h"

namespace duvo {
namespace {

int SquaredDistance(const Rgb& a, const Rgb& b) {
    const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

}  // namespace

TerminalCell NearestCell(const CellPixels& pixels, MosaicSymbols symbols) {
    // The colours present, and for each the cost of showing it at every
    // pixel.
    std::array<std::uint8_t, 16> colours{};
    int colourCount = 0;
    std::uint16_t seen = 0;
    for (const std::uint8_t pixel : pixels) {
        if (!((seen >> pixel) & 1)) colours[static_cast<std::size_t>(colourCount++)] = pixel;
        seen = static_cast<std::uint16_t>(seen | (1u << pixel));
    }
    std::array<std::array<int, 64>, 16> cost{};
    std::array<long, 16> total{};
    for (int i = 0; i < colourCount; ++i) {
        const Rgb& shown = kPcPalette[colours[static_cast<std::size_t>(i)]];
        for (std::size_t p = 0; p < pixels.size(); ++p) {
            cost[static_cast<std::size_t>(i)][p] = SquaredDistance(kPcPalette[pixels[p]], shown);
            total[static_cast<std::size_t>(i)] += cost[static_cast<std::size_t>(i)][p];
        }
    }
    long bestError = std::numeric_limits<long>::max();
    bool bestLarge = false;
    TerminalCell best{U' ', colours[0], colours[0]};
    for (const ShapedCharacter& candidate : MosaicCharacters(symbols)) {
        // The foreground's cost over the shape and the background's over
        // the rest are independent: each is the least of its own.
        long bestFront = std::numeric_limits<long>::max(), bestBack = std::numeric_limits<long>::max();
        int front = 0, back = 0;
        for (int i = 0; i < colourCount; ++i) {
            long over = 0;
            for (std::uint64_t bits = candidate.shape; bits; bits &= bits - 1)
                over += cost[static_cast<std::size_t>(i)][static_cast<std::size_t>(std::countr_zero(bits))];
            if (over < bestFront) bestFront = over, front = i;
            if (total[static_cast<std::size_t>(i)] - over < bestBack) bestBack = total[static_cast<std::size_t>(i)] - over, back = i;
        }
        const long error = (candidate.shape ? bestFront : 0) + bestBack;
        // On a tie, a character drawing the fewer pixels in front, as the
        // exact shapes have it (cell_shapes.h), then the earlier one.
        const bool large = std::popcount(candidate.shape) > 32;
        if (error < bestError || (error == bestError && bestLarge && !large)) {
            bestError = error;
            bestLarge = large;
            const std::uint8_t background = colours[static_cast<std::size_t>(back)];
            best = TerminalCell{candidate.character, candidate.shape ? colours[static_cast<std::size_t>(front)] : background,
                                background};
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
