#pragma once

// Eight frame pixels, a byte each, read as one 64-bit word: the painters and
// the mosaic scan rows this way, a word at a time instead of a pixel.

#include <cstdint>
#include <cstring>

namespace duvo {

inline constexpr std::uint64_t kEachByte = 0x0101010101010101;
inline constexpr std::uint64_t kColourBits = 0x0F * kEachByte;
inline constexpr std::uint64_t kHighBits = 0x80 * kEachByte;

inline std::uint64_t EightPixels(const std::uint8_t* pixels) {
    std::uint64_t word;
    std::memcpy(&word, pixels, sizeof word);
    return word;
}

// Bit 7 of each byte set where that byte of `word` is `value`. Adding 0x7F
// to a byte's low seven bits sets its bit 7 unless they are all clear, and
// never carries into the next byte.
inline std::uint64_t BytesEqual(std::uint64_t word, std::uint8_t value) {
    const std::uint64_t difference = word ^ (value * kEachByte);
    return ~(((difference & ~kHighBits) + 0x7F * kEachByte) | difference) & kHighBits;
}

}  // namespace duvo
