/*
 * Turns a picture of colour numbers into a PNG held in memory, with compressors passed in as plain
 * functions. EncodeIndexedPng drives the rest: it renumbers the colours in use, packs the pixels
 * into rows, builds six filtered versions of them, and compresses each to find the smallest before
 * wrapping the winner in chunks. The filters predict from the packed rows as they were before
 * filtering, so packing has to come first. Failure travels as an empty vector, from a compressor
 * up to the caller. Nothing is kept between calls.
 */
#include "platform/terminal/pixels/kitty_png.h"

#include <zlib.h>
#include <zopfli/zopfli.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace duvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kFilterCount = 5;  // none, sub, up, average, Paeth

// Most significant byte first, the order PNG requires for its integers: 640 becomes 0, 0, 2, 128.
void AppendUint32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the data alone, while the checksum covers type and data; hence typeAt is taken
// after the length is written.
void AppendChunk(Bytes& out, std::string_view type, std::span<const std::uint8_t> data) {
    AppendUint32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    AppendUint32(out, static_cast<std::uint32_t>(crc));
}

// Picks the neighbour nearest to left + up - upLeft. Ties must go to left, then up, then upLeft,
// because a decoder repeats the same choice. With left 10, up 20 and upLeft 12 the estimate is 18,
// the distances are 8, 2 and 6, and up is returned.
int Paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up), toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return left;
    return toUp <= toUpLeft ? up : upLeft;
}

// Row `row` filtered with `filter`, after `previous` (all zero for the first
// row). Below 8 bits a pixel the filters work on whole bytes, one to the left.
void Filter(int filter, std::span<const std::uint8_t> row, std::span<const std::uint8_t> previous, std::uint8_t* out) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int left = i > 0 ? row[i - 1] : 0;
        const int up = previous[i];
        const int upLeft = i > 0 ? previous[i - 1] : 0;
        int predicted = 0;
        switch (filter) {
            case 1: predicted = left; break;
            case 2: predicted = up; break;
            case 3: predicted = (left + up) / 2; break;
            case 4: predicted = Paeth(left, up, upLeft); break;
            default: break;
        }
        // The difference wraps modulo 256, and a decoder's addition wraps back: 3 predicted as 5
        // is stored as 254.
        out[i] = static_cast<std::uint8_t>(row[i] - predicted);
    }
}

// How many bits the filtered bytes would take if coded each on its own: a
// row that repeats few byte values costs little.
double Entropy(const std::uint8_t* bytes, std::size_t size) {
    std::array<int, 256> counts{};
    for (std::size_t i = 0; i < size; ++i) ++counts[bytes[i]];
    double bits = 0;
    // Byte values that don't occur are skipped, since log2(0) would spoil the sum. A row of one
    // repeated value costs 0 bits; 80 bytes split evenly between two values cost 80.
    for (int count : counts)
        if (count > 0) bits -= count * std::log2(static_cast<double>(count) / static_cast<double>(size));
    return bits;
}

// The picture's rows packed at `depth` bits, without filter bytes.
std::vector<Bytes> PackedRows(const IndexedImage& image, const std::array<std::uint8_t, 256>& entryOf, int depth) {
    // Rounded up to whole bytes, as each PNG row starts on a byte: 3 pixels at 4 bits take 2
    // bytes, the spare low bits staying zero.
    const std::size_t rowBytes = (static_cast<std::size_t>(image.width_px) * static_cast<std::size_t>(depth) + 7) / 8;
    const int perByte = 8 / depth;
    std::vector<Bytes> rows(static_cast<std::size_t>(image.height_px), Bytes(rowBytes, 0));
    for (int y = 0; y < image.height_px; ++y) {
        Bytes& row = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < image.width_px; ++x) {
            // The leftmost pixel takes the highest bits. At depth 2, pixel 5 is the second in byte
            // 1, so its shift is 8 - 2 * 2 = 4.
            const int shift = 8 - depth * (x % perByte + 1);
            row[static_cast<std::size_t>(x / perByte)] |= static_cast<std::uint8_t>(entryOf[image.Pixel(x, y)] << shift);
        }
    }
    return rows;
}

// The image data with a filter byte before each row: `filter` for every row,
// or with a negative `filter` for each row the filter of least entropy.
Bytes Filtered(const std::vector<Bytes>& rows, int filter) {
    const std::size_t rowBytes = rows.empty() ? 0 : rows[0].size();
    const Bytes zeros(rowBytes, 0);
    Bytes out;
    out.reserve(rows.size() * (rowBytes + 1));
    Bytes trial(rowBytes);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        const Bytes& previous = y > 0 ? rows[y - 1] : zeros;
        int chosen = filter;
        if (filter < 0) {
            double least = 0;
            for (int candidate = 0; candidate < kFilterCount; ++candidate) {
                Filter(candidate, rows[y], previous, trial.data());
                const double bits = Entropy(trial.data(), rowBytes);
                // Strictly less, so on a tie the lower-numbered filter stays.
                if (candidate == 0 || bits < least) {
                    least = bits;
                    chosen = candidate;
                }
            }
        }
        out.push_back(static_cast<std::uint8_t>(chosen));
        out.resize(out.size() + rowBytes);
        // Filtered again into place, because `trial` holds the last candidate tried, not
        // necessarily the chosen one.
        Filter(chosen, rows[y], previous, out.data() + out.size() - rowBytes);
    }
    return out;
}

Bytes Deflated(std::span<const std::uint8_t> data, int level) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can
    // complete the stream.
    Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return done ? out : Bytes{};
}

}  // namespace

std::vector<std::uint8_t> ZlibBest(std::span<const std::uint8_t> data) { return Deflated(data, Z_BEST_COMPRESSION); }
std::vector<std::uint8_t> ZlibDefault(std::span<const std::uint8_t> data) { return Deflated(data, Z_DEFAULT_COMPRESSION); }

std::vector<std::uint8_t> ZopfliStream(std::span<const std::uint8_t> data, int passes, bool splitBlocks) {
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = passes;
    options.blocksplitting = splitBlocks ? 1 : 0;
    // zopfli appends to this buffer and grows it as it goes, so it must start as null with size 0.
    // It is allocated with malloc, hence the free after copying.
    unsigned char* compressed = nullptr;
    std::size_t size = 0;
    ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, data.data(), data.size(), &compressed, &size);
    Bytes out(compressed, compressed + size);
    std::free(compressed);
    return out;
}

std::vector<std::uint8_t> QuickZopfli(std::span<const std::uint8_t> data) { return ZopfliStream(data, 1, false); }

std::vector<std::uint8_t> EncodeIndexedPng(const IndexedImage& image, std::span<const Rgb> palette,
                                           ZlibCompressor compress, ZlibCompressor rank) {
    // The colours in use, in the order of their numbers.
    std::array<bool, 256> used{};
    for (std::uint8_t index : image.pixels) used[index] = true;
    std::array<std::uint8_t, 256> entryOf{};
    Bytes plte;
    int entries = 0;
    for (std::size_t index = 0; index < palette.size(); ++index) {
        if (!used[index]) continue;
        // Entries are numbered without gaps: if colours 0, 7 and 15 are used they become 0, 1 and
        // 2, and a depth of 2 bits is enough.
        entryOf[index] = static_cast<std::uint8_t>(entries++);
        plte.insert(plte.end(), {palette[index].red, palette[index].green, palette[index].blue});
    }
    // No entries means the image has no pixels, so there is nothing to encode.
    if (entries == 0) return {};
    const int depth = entries <= 2 ? 1 : entries <= 4 ? 2 : entries <= 16 ? 4 : 8;

    const std::vector<Bytes> rows = PackedRows(image, entryOf, depth);
    Bytes chosen;
    Bytes ranked;  // `chosen` compressed by `rank`
    // -1 is the choice per row, tried first; a fixed filter replaces it only by being strictly
    // smaller.
    for (int filter = -1; filter < kFilterCount; ++filter) {
        Bytes data = Filtered(rows, filter);
        Bytes trial = rank(data);
        if (trial.empty()) return {};
        if (chosen.empty() || trial.size() < ranked.size()) {
            ranked = std::move(trial);
            chosen = std::move(data);
        }
    }
    // With the same function for both jobs the ranked result is already the final one, which saves
    // a compression.
    const Bytes compressed = compress == rank ? std::move(ranked) : compress(chosen);
    if (compressed.empty()) return {};

    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    AppendUint32(header, static_cast<std::uint32_t>(image.width_px));
    AppendUint32(header, static_cast<std::uint32_t>(image.height_px));
    header.insert(header.end(), {static_cast<std::uint8_t>(depth), 3, 0, 0, 0});  // palette, deflate, filters, no interlace
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "PLTE", plte);
    AppendChunk(png, "IDAT", compressed);
    AppendChunk(png, "IEND", {});
    return png;
}

}  // namespace duvo
