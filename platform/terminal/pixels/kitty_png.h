#pragma once

// An indexed picture as PNG bytes in memory, for the kitty graphics protocol,
// as small as the format allows: every picture crosses the link again at each
// change of screen, often over SSH from far away.
//
// The PNG keeps only the colours the picture uses, in the fewest bits per
// pixel that hold them (1, 2 or 4). Of the usual choices of row filters (none
// for every row, one filter for every row, and per row the filter whose bytes
// are most alike) it keeps the one that a quick zlib pass compresses best;
// for the viewer's flat-coloured screens "none" nearly always wins.
//
// The viewer compresses that with zopfli at one pass and no block splitting
// (QuickZopfli): about 70 ms for a chart and 7 % smaller than zlib at level
// 9 (about 150 bytes, 200 base64 characters), which on a 9600-baud line
// crosses in 0.2 s, three times what the extra encoding costs. The title,
// which never changes, is made at build time with far more passes
// (title_picture.h).

#include <cstdint>
#include <span>
#include <vector>

#include "platform/pc_palette.h"
#include "platform/terminal/pixels/frame_scaling.h"

namespace duvo {

// A zlib stream (RFC 1950) of `data`, or empty on failure.
using ZlibCompressor = std::vector<std::uint8_t> (*)(std::span<const std::uint8_t> data);

// zlib at level 9.
std::vector<std::uint8_t> ZlibBest(std::span<const std::uint8_t> data);

// zopfli's deflate in a zlib stream: `passes` over the data (its default is
// 15), its blocks split where that is smaller or not.
std::vector<std::uint8_t> ZopfliStream(std::span<const std::uint8_t> data, int passes, bool splitBlocks);

// zopfli at one pass, without splitting blocks: the viewer's choice.
std::vector<std::uint8_t> QuickZopfli(std::span<const std::uint8_t> data);

// zlib at its default level: it ranks the filter choices as level 9 does,
// in a seventh of the time.
std::vector<std::uint8_t> ZlibDefault(std::span<const std::uint8_t> data);

// The PNG, or empty if compression failed. Every pixel is an index below
// palette.size(), and the palette has 1 to 256 entries. `compress` makes the
// final image data from the filter choice that `rank` makes smallest (the
// same compressor, where time allows, for the very smallest).
std::vector<std::uint8_t> EncodeIndexedPng(const IndexedImage& image, std::span<const Rgb> palette,
                                           ZlibCompressor compress = QuickZopfli, ZlibCompressor rank = ZlibDefault);

}  // namespace duvo
