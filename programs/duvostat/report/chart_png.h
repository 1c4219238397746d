#pragma once

// The report's 10-day picture as a PNG, nearly as small as zopfli makes
// it: the site is read many times for each time it is written, and the
// picture is made again only when its pixels change.
//
// The picture keeps only the colours it uses, in the fewest bits a pixel,
// with the row filters that compress best (as the kitty picture does,
// platform/terminal/pixels/kitty_png.h), and its data deflated by zopfli in
// place of zlib.

#include <optional>
#include <string>

#include "platform/pc_display.h"

namespace duvo::stat {

// The frame's PNG; nothing when it cannot be made.
std::optional<std::string> ChartPng(const PcDisplay& display);

}  // namespace duvo::stat
