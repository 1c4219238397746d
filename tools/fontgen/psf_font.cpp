/*
 * Unpacks a gzipped PSF1 font into memory and splits it into glyph bitmaps and, if the mode byte
 * announces a table, code point lists. One offset, at, runs through the data from the header over
 * the glyphs into the table, so the parts must be read in that order. Each length is checked
 * before its bytes are read, and a failure returns through Fail, which prints the reason.
 */
#include "tools/fontgen/psf_font.h"

#include <zlib.h>

#include <cstdio>

namespace fontgen {

namespace {

// PSF1 header, bytes 0-3: magic 0x36 0x04, mode, glyph height.
constexpr std::uint8_t kPsf1Magic0 = 0x36;
constexpr std::uint8_t kPsf1Magic1 = 0x04;
constexpr std::uint8_t kMode512Glyphs = 0x01;
constexpr std::uint8_t kModeHasTable = 0x02;
constexpr char32_t kSequenceStart = 0xFFFE;
constexpr char32_t kGlyphEnd = 0xFFFF;

std::optional<std::vector<std::uint8_t>> Gunzip(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    int count = 0;
    while ((count = gzread(file, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + count);
    // gzread returns 0 at the end of the data and a negative value on an error; the file is closed
    // in both cases.
    const bool ok = count == 0;
    gzclose(file);
    if (!ok) return std::nullopt;
    return bytes;
}

std::optional<PsfFont> Fail(const std::string& path, const char* why) {
    std::fprintf(stderr, "fontgen: %s: %s\n", path.c_str(), why);
    return std::nullopt;
}

}  // namespace

std::optional<PsfFont> ReadPsfFont(const std::string& gzipPath) {
    const auto bytes = Gunzip(gzipPath);
    if (!bytes) return Fail(gzipPath, "cannot read the gzip file");
    const std::vector<std::uint8_t>& data = *bytes;
    if (data.size() < 4 || data[0] != kPsf1Magic0 || data[1] != kPsf1Magic1) return Fail(gzipPath, "not a PSF1 font");
    const std::size_t glyphCount = (data[2] & kMode512Glyphs) ? 512 : 256;
    PsfFont font;
    font.glyphHeight_px = data[3];
    std::size_t at = 4;
    // A row is one byte, so 256 glyphs of 16 rows need 4096 bytes after the header.
    if (data.size() < at + glyphCount * data[3]) return Fail(gzipPath, "glyph data cut short");
    for (std::size_t glyph = 0; glyph < glyphCount; ++glyph, at += data[3])
        font.glyphs.emplace_back(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + data[3]));
    // Done before the table test so that codePoints can be indexed like glyphs even when there is
    // no table.
    font.codePoints.resize(glyphCount);
    if (!(data[2] & kModeHasTable)) return font;

    // The table: for each glyph, 16-bit code points up to 0xFFFF; a 0xFFFE
    // starts combining sequences, which a single-byte code page never needs.
    bool inSequence = false;
    // Only 0xFFFF advances the glyph; a glyph with nothing before it keeps an empty list.
    for (std::size_t glyph = 0; glyph < glyphCount;) {
        if (at + 2 > data.size()) return Fail(gzipPath, "Unicode table cut short");
        // Low byte first: 0x41 0x00 is U+0041.
        const char32_t value = data[at] | (data[at + 1] << 8);
        at += 2;
        if (value == kGlyphEnd) {
            ++glyph;
            inSequence = false;
        } else if (value == kSequenceStart) {
            inSequence = true;
        } else if (!inSequence) {
            font.codePoints[glyph].push_back(value);
        }
    }
    return font;
}

}  // namespace fontgen
