#include "programs/duvostat/pc_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/cp437.h"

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
    for (char c : pcText) charset.Append(out, kCp437ToUnicode[static_cast<std::uint8_t>(c)]);
    return out;
}

std::optional<std::string> Utf8ToPcText(std::string_view utf8) {
    std::string pcText;
    std::size_t position = 0;
    while (position < utf8.size()) {
        const std::optional<char32_t> codePoint = DecodeUtf8(utf8, position);
        if (!codePoint) return std::nullopt;
        const std::optional<std::uint8_t> byte = *codePoint == kNullSymbol ? 0 : Cp437FromUnicode(*codePoint);
        if (!byte) return std::nullopt;
        pcText += static_cast<char>(*byte);
    }
    return pcText;
}

std::string TerminalSafe(std::string_view text) { return TerminalSafe(text, TextCharset()); }

std::string TerminalSafe(std::string_view text, const OutputCharset& charset) {
    const bool utf8 = charset.kind() == OutputCharset::Kind::Utf8;
    std::string out;
    std::size_t position = 0;
    while (position < text.size()) {
        const auto byte = static_cast<std::uint8_t>(text[position]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
            ++position;
            continue;
        }
        std::size_t next = position;
        const std::optional<char32_t> codePoint = utf8 && byte >= 0x80 ? DecodeUtf8(text, next) : std::nullopt;
        // U+0080 to U+009F are the C1 controls, which some terminals obey.
        if (codePoint && *codePoint >= 0xA0) {
            out.append(text.substr(position, next - position));
            position = next;
            continue;
        }
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02X", byte);
        out += escape;
        ++position;
    }
    return out;
}

}  // namespace duvo::stat
