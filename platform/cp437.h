#pragma once

// Code page 437: the PC's character set. Every byte is a visible glyph,
// including 0x01-0x1F and 0x7F, so text from files is shown, never obeyed.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace duvo {

// The Unicode code point of each CP437 byte.
extern const std::array<char32_t, 256> kCp437ToUnicode;

// Appends the UTF-8 form of one CP437 byte.
void AppendCp437AsUtf8(std::string& out, std::uint8_t byte);

// The UTF-8 form of a run of CP437 bytes.
std::string Cp437ToUtf8(std::string_view pcText);

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace duvo
