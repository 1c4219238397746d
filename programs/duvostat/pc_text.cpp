/*
 * Converts between code page 437 bytes and Unicode, with one substitution for byte 0 that the
 * UTF-8 paths share in both directions. PcTextToUtf8 ignores the locale, while PcTextForDisplay
 * and TerminalSafe follow the charset that TextCharset settles on first use.
 */
#include "programs/duvostat/pc_text.h"

#include <cstdint>
#include <cstdlib>

#include "platform/cp437.h"
#include "programs/program_messages.h"

namespace duvo::stat {

namespace {

constexpr char32_t kNullSymbol = 0x2400;

char32_t GlyphOf(std::uint8_t byte) { return byte == 0 ? kNullSymbol : kCp437ToUnicode[byte]; }

}  // namespace

std::string PcTextToUtf8(std::string_view pcText) {
    std::string out;
    for (char c : pcText) AppendUtf8(out, GlyphOf(static_cast<std::uint8_t>(c)));
    return out;
}

const OutputCharset& TextCharset() {
    static const OutputCharset charset = [] {
        const char* setting = std::getenv("DUVOREAD_CHARSET");
        return ChooseOutputCharset(setting ? setting : "", LocaleCodeset(), false);
    }();
    return charset;
}

std::string PcTextForDisplay(std::string_view pcText) {
    const OutputCharset& charset = TextCharset();
    if (charset.kind() == OutputCharset::Kind::Utf8) return PcTextToUtf8(pcText);
    std::string out;
    // The table is read directly here, not through GlyphOf, so byte 0 gets the table's own entry
    // and not U+2400.
    for (char c : pcText) charset.Append(out, kCp437ToUnicode[static_cast<std::uint8_t>(c)]);
    return out;
}

std::optional<std::string> Utf8ToPcText(std::string_view utf8) {
    std::string pcText;
    std::size_t position = 0;
    while (position < utf8.size()) {
        const std::optional<char32_t> codePoint = DecodeUtf8(utf8, position);
        if (!codePoint) return std::nullopt;
        // U+2400 yields an optional holding 0, so the check below must test presence, not value,
        // or byte 0 would be refused.
        const std::optional<std::uint8_t> byte = *codePoint == kNullSymbol ? 0 : Cp437FromUnicode(*codePoint);
        if (!byte) return std::nullopt;
        pcText += static_cast<char>(*byte);
    }
    return pcText;
}

std::string TerminalSafe(std::string_view text) { return TerminalSafe(text, TextCharset()); }

std::string TerminalSafe(std::string_view text, const OutputCharset& charset) {
    return TerminalSafeText(text, charset.kind() == OutputCharset::Kind::Utf8 ? NonAscii::Utf8Kept : NonAscii::Escaped);
}

}  // namespace duvo::stat
