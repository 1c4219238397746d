/*
 * Packs every three input bytes into 24 bits, first byte highest, and writes them as four 6-bit
 * characters.
 */
#include "platform/host/base64.h"

#include <algorithm>

namespace duvo {
namespace {

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string Base64(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Partial groups count as whole: 4 bytes reserve 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (count > 1) group |= std::uint32_t{bytes[i + 1]} << 8;
        if (count > 2) group |= bytes[i + 2];
        // A group of count bytes needs count + 1 characters, then padding: 0x4D alone gives TQ==.
        for (std::size_t k = 0; k < 4; ++k) out += k <= count ? kBase64Alphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

}  // namespace duvo
