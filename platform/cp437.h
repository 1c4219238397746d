#pragma once

// Code page 437: the PC's character set. Every byte is a visible glyph,
// including 0x01-0x1F and 0x7F, so text from files is shown, never obeyed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace duvo {

// The Unicode code point of each CP437 byte.
extern const std::array<char32_t, 256> kCp437ToUnicode;

// Appends the UTF-8 form of one CP437 byte.
void AppendCp437AsUtf8(std::string& out, std::uint8_t byte);

// The UTF-8 form of a run of CP437 bytes.
std::string Cp437ToUtf8(std::string_view pcText);

// The CP437 byte whose glyph is the code point, if the PC has one. The
// blank is the space, 0x20, never 0x00; code points below 0x20 and U+007F
// have none, since the PC shows its own glyphs there.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t codePoint);

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// Decodes the UTF-8 character at `position` and moves past it; nullopt (and
// `position` unmoved) for a malformed, overlong or surrogate sequence.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& position);

}  // namespace duvo
