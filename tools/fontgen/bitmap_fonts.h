#pragma once

// The two bitmap fonts of the program, in code page 437 order, built from the
// console fonts.

#include <array>
#include <cstdint>
#include <vector>

#include "tools/fontgen/psf_font.h"

namespace fontgen {

using Rows8 = std::array<std::uint8_t, 8>;
using Rows16 = std::array<std::uint8_t, 16>;

// The 8x8 font: each CP437 character takes the glyph of the 8x8 console font
// whose primary character it is, found through the font's Unicode table. That
// font lacks some CP437 characters and only stands in for others with a
// look-alike (double box lines drawn single, the triangles drawn as arrows);
// those take the 8x16 glyph reduced to 8 rows instead.
// `vga16` must be in CP437 order. Empty (with a message) when a font has the
// wrong glyph height or too few glyphs, or the 8x8 one has no Unicode table.
std::optional<std::array<Rows8, 256>> BuildDefaultFont(const PsfFont& console8, const PsfFont& vga16);

// The 8x16 font as it is.
std::optional<std::array<Rows16, 256>> BuildVgaFont(const PsfFont& vga16);

// Halves a glyph's height: each new row is the OR of a run of adjacent old
// rows. The runs are chosen to add the fewest pixels to the rows they merge,
// so a gap between two strokes is closed only when no blank or repeated row
// can go instead; among equals, each row stays nearest its place in the plain
// halving (old rows 2k-1 and 2k make new row k), which of the simple rules
// matches the console's own 8x8 glyphs best.
Rows8 ReduceTo8Rows(const Rows16& rows);

}  // namespace fontgen
