/*
 * Builds the two 256-glyph tables from console fonts already read into memory. Both builders check
 * glyph height and count first, because the copying that follows indexes rows and glyphs
 * unchecked. The 8x8 table takes the first 8x8 glyph whose leading code point matches the
 * character; failing that, it shrinks the 8x16 glyph at the character's own index with a dynamic
 * programme priced by MergeCost.
 */
#include "tools/fontgen/bitmap_fonts.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/cp437.h"

namespace fontgen {

namespace {

constexpr int kOldRows = 16;
constexpr int kNewRows = 8;
// A pixel added by a merge outweighs any shift in position.
constexpr long kPixelCost = 1000;

// Prices merging old rows first to end-1 into newRow, all counted from 0. A row pays 1000 for each
// pixel it gains: 0x18 merged with 0x3C gains two, so 2000. For new row n, position adds 1 for old
// row 2n-1 or 2n, 3 for 2n+1, and so on; over 16 rows that stays below 500, so it only settles
// ties in pixels.
long MergeCost(const Rows16& rows, int first, int end, int newRow) {
    std::uint8_t merged = 0;
    for (int row = first; row < end; ++row) merged |= rows[static_cast<std::size_t>(row)];
    long cost = 0;
    for (int row = first; row < end; ++row) {
        cost += kPixelCost * std::popcount(static_cast<std::uint8_t>(merged ^ rows[static_cast<std::size_t>(row)]));
        cost += std::abs(2 * newRow - row) + std::abs(2 * newRow - 1 - row);
    }
    return cost;
}

Rows16 Glyph16(const PsfFont& font, std::size_t index) {
    Rows16 rows{};
    std::copy_n(font.glyphs[index].begin(), rows.size(), rows.begin());
    return rows;
}

bool HasShape(const PsfFont& font, int height_px, const char* name) {
    if (font.glyphHeight_px == height_px && font.glyphs.size() >= 256) return true;
    std::fprintf(stderr, "fontgen: the %s font must have at least 256 glyphs of 8x%d\n", name, height_px);
    return false;
}

}  // namespace

Rows8 ReduceTo8Rows(const Rows16& rows) {
    // best[k][end]: the cheapest way to make new rows 0..k-1 from old rows
    // 0..end-1; start[k][end] is where the run of new row k-1 began.
    constexpr long kNone = std::numeric_limits<long>::max();
    long best[kNewRows + 1][kOldRows + 1];
    int start[kNewRows + 1][kOldRows + 1] = {};
    for (auto& line : best)
        for (long& cost : line) cost = kNone;
    best[0][0] = 0;
    for (int k = 1; k <= kNewRows; ++k)
        for (int end = k; end <= kOldRows; ++end)
            for (int first = k - 1; first < end; ++first) {
                // No new rows can only come from no old rows, so best[0][first] is kNone for first
                // > 0, and adding a cost to it would overflow.
                if (best[k - 1][first] == kNone) continue;
                const long cost = best[k - 1][first] + MergeCost(rows, first, end, k - 1);
                if (cost < best[k][end]) {
                    best[k][end] = cost;
                    start[k][end] = first;
                }
            }
    Rows8 reduced{};
    // Walks back from 8 new rows and 16 old ones; end must be updated before k drops, since
    // start[k][end] belongs to the current k.
    for (int k = kNewRows, end = kOldRows; k > 0; end = start[k][end], --k)
        for (int row = start[k][end]; row < end; ++row) reduced[static_cast<std::size_t>(k - 1)] |= rows[static_cast<std::size_t>(row)];
    return reduced;
}

std::optional<std::array<Rows8, 256>> BuildDefaultFont(const PsfFont& console8, const PsfFont& vga16) {
    if (!HasShape(console8, 8, "8x8") || !HasShape(vga16, 16, "8x16")) return std::nullopt;
    // ReadPsfFont sizes codePoints even without a table, so the lists themselves are tested.
    // Otherwise each character would silently fall back to a reduced glyph.
    if (std::all_of(console8.codePoints.begin(), console8.codePoints.end(), [](const auto& list) { return list.empty(); })) {
        std::fprintf(stderr, "fontgen: the 8x8 font has no Unicode table\n");
        return std::nullopt;
    }
    std::array<Rows8, 256> font{};
    for (std::size_t character = 0; character < font.size(); ++character) {
        const char32_t wanted = duvo::kCp437ToUnicode[character];
        bool found = false;
        for (std::size_t glyph = 0; glyph < console8.glyphs.size() && !found; ++glyph) {
            const auto& codePoints = console8.codePoints[glyph];
            if (codePoints.empty() || codePoints.front() != wanted) continue;
            std::copy_n(console8.glyphs[glyph].begin(), kNewRows, font[character].begin());
            found = true;
        }
        if (!found) font[character] = ReduceTo8Rows(Glyph16(vga16, character));
    }
    return font;
}

std::optional<std::array<Rows16, 256>> BuildVgaFont(const PsfFont& vga16) {
    if (!HasShape(vga16, 16, "8x16")) return std::nullopt;
    std::array<Rows16, 256> font{};
    for (std::size_t character = 0; character < font.size(); ++character) font[character] = Glyph16(vga16, character);
    return font;
}

}  // namespace fontgen
