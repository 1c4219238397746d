#pragma once

// Reading the Linux console's PSF (version 1) fonts, gzip-compressed as
// Debian installs them, for the font generator.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fontgen {

struct PsfFont {
    int glyphHeight_px = 0;                       // rows per glyph; every glyph is 8 pixels wide
    std::vector<std::vector<std::uint8_t>> glyphs;
    // For each glyph, the Unicode code points it stands for, its primary
    // character first; empty when the font carries no Unicode table.
    std::vector<std::vector<char32_t>> codePoints;
};

// Empty with a message on standard error when the file cannot be read or is
// not a PSF1 font.
std::optional<PsfFont> ReadPsfFont(const std::string& gzipPath);

}  // namespace fontgen
