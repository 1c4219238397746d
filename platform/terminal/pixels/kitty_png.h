#pragma once

// An indexed picture as PNG bytes in memory, for the kitty graphics protocol,
// as small as the format allows: every picture crosses the link again at each
// change of screen, often over SSH from far away.
//
// The PNG keeps only the colours the picture uses, in the fewest bits per
// pixel that hold them (1, 2 or 4). Of the usual choices of row filters (none
// for every row, one filter for every row, and per row the filter whose bytes
// are most alike) it keeps the one that a quick zlib pass compresses best,
// and compresses that with zlib at level 9: 10-15 ms for a screen. For the
// viewer's flat-coloured screens "none" nearly always wins.
//
// zopfli would make the data 12-14 % smaller, but takes 0.5-1 s for one
// screen: more than those ~300 bytes take to cross even a 9600-baud line.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/pc_palette.h"
#include "platform/terminal/pixels/frame_scaling.h"

namespace duvo {

// A zlib stream (RFC 1950) of `data`, or empty on failure.
using ZlibCompressor = std::vector<std::uint8_t> (*)(std::span<const std::uint8_t> data);

// zlib at level 9, the viewer's choice.
std::vector<std::uint8_t> ZlibBest(std::span<const std::uint8_t> data);

// zlib at its default level: it ranks the filter choices as level 9 does,
// in a seventh of the time.
std::vector<std::uint8_t> ZlibDefault(std::span<const std::uint8_t> data);

// The PNG, or empty if compression failed. Every pixel is an index below
// palette.size(), and the palette has 1 to 256 entries. `compress` makes the
// final image data from the filter choice that `rank` makes smallest (the
// same compressor, where time allows, for the very smallest).
std::vector<std::uint8_t> EncodeIndexedPng(const IndexedImage& image, std::span<const Rgb> palette,
                                           ZlibCompressor compress = ZlibBest, ZlibCompressor rank = ZlibDefault);

}  // namespace duvo
