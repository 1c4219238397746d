/*
 * Parses a .jhf file line by line into glyphs with signed coordinates, giving up on the whole file
 * at the first malformed line. The glyph number column is ignored, so a glyph's position in the
 * result is its identity for BuildStrokeFontImage.
 */
#include "tools/fontgen/hershey_font.h"

#include <cstdio>
#include <fstream>

namespace fontgen {

namespace {

constexpr int kNumberColumns = 5;
constexpr int kCountColumns = 3;
constexpr int kOrigin = 'R';

std::optional<HersheyGlyph> ParseLine(const std::string& line) {
    if (line.size() < kNumberColumns + kCountColumns + 2) return std::nullopt;
    int pairs = 0;
    if (std::sscanf(line.substr(kNumberColumns, kCountColumns).c_str(), "%d", &pairs) != 1) return std::nullopt;
    std::string data = line.substr(kNumberColumns + kCountColumns);
    if (!data.empty() && data.back() == '\r') data.pop_back();
    // The count includes the edge pair: 9 means 18 characters and 8 points. Testing pairs < 1
    // first keeps a negative count out of the unsigned cast and guarantees data[0] and data[1].
    if (pairs < 1 || data.size() != static_cast<std::size_t>(pairs) * 2) return std::nullopt;
    // 'J' gives -8 and 'Z' gives 8.
    HersheyGlyph glyph{data[0] - kOrigin, data[1] - kOrigin, {}};
    for (std::size_t i = 2; i < data.size(); i += 2) {
        if (data[i] == ' ' && data[i + 1] == 'R') {
            glyph.points.push_back({0, 0, true});
        } else {
            glyph.points.push_back({data[i] - kOrigin, data[i + 1] - kOrigin, false});
        }
    }
    return glyph;
}

}  // namespace

std::optional<std::vector<HersheyGlyph>> ReadHersheyFont(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "fontgen: %s: cannot open\n", path.c_str());
        return std::nullopt;
    }
    std::vector<HersheyGlyph> glyphs;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Blank lines are skipped but still counted, so the number in the message matches the
        // file.
        if (line.find_first_not_of(" \r") == std::string::npos) continue;
        auto glyph = ParseLine(line);
        if (!glyph) {
            std::fprintf(stderr, "fontgen: %s:%d: malformed glyph line\n", path.c_str(), number);
            return std::nullopt;
        }
        glyphs.push_back(std::move(*glyph));
    }
    return glyphs;
}

}  // namespace fontgen
