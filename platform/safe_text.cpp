/*
 * Builds the shown form in one left-to-right pass, copying what may pass and spelling the rest out
 * byte by byte in hex.
 */
#include "platform/safe_text.h"

#include <cstdint>
#include <optional>

#include "platform/cp437.h"

namespace duvo {

std::string TerminalSafeText(std::string_view text, NonAscii nonAscii, std::string_view alsoEscaped) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t position = 0;
    while (position < text.size()) {
        const char c = text[position];
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte >= 0x20 && byte < 0x7F && alsoEscaped.find(c) == std::string_view::npos) {
            out += c;
            ++position;
            continue;
        }
        // Decoding works on a copy, so a refused sequence leaves `position` on its first byte.
        std::size_t next = position;
        const std::optional<char32_t> codePoint =
            nonAscii == NonAscii::Utf8Kept && byte >= 0x80 ? DecodeUtf8(text, next) : std::nullopt;
        if (codePoint && *codePoint >= 0xA0) {
            out.append(text.substr(position, next - position));
            position = next;
            continue;
        }
        // Just one byte is consumed, and the next is judged afresh: U+0085, bytes C2 85, becomes
        // \xC2\x85.
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
        ++position;
    }
    return out;
}

}  // namespace duvo
