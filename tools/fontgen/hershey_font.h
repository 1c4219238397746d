#pragma once

// Reading Hershey fonts in the .jhf form that Debian's hershey-fonts-data
// installs, for the font generator.
//
// One glyph per line: a 5-column glyph number, a 3-column count of coordinate
// pairs, then the pairs, each coordinate a character whose distance from 'R'
// is the value. The first pair is the glyph's left and right edge; " R" lifts
// the pen. y grows downwards.

#include <optional>
#include <string>
#include <vector>

namespace fontgen {

struct HersheyPoint {
    int x = 0;
    int y = 0;
    bool penUp = false;  // a pen lift; x and y are unused
};

struct HersheyGlyph {
    int left = 0;
    int right = 0;
    std::vector<HersheyPoint> points;
};

// The glyphs in file order. Empty with a message on standard error when the
// file cannot be read or a line is malformed.
std::optional<std::vector<HersheyGlyph>> ReadHersheyFont(const std::string& path);

}  // namespace fontgen
