// Any cells, in any output charset and colour mode, through the terminal
// painter: no cell content ever yields a control byte.
//
// The first byte picks the charset (UTF-8, the Linux console's, ASCII,
// CP437, Latin-1, KOI8-R, CP1252), the colour mode, and whether the
// terminal has bce and REP. The rest fills two pictures, five bytes a cell:
// a code point (any 32-bit value, so controls, C1, surrogates and values
// past Unicode too) and a colour byte. Both pictures are painted, the second
// as a change of the first. Every byte sent must be part of the painter's
// own sequences (CSI with digits and ';' ending in one of H A B C D m J X
// b; CR; BS; LF after CR or LF) or a character the charset shows: valid
// UTF-8 without C1 in UTF-8, else one byte from 0x20 up that is neither DEL
// nor 0x80-0x9F (CP437: only 0x9B of those) nor 0xFF.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/host/output_charset.h"
#include "platform/terminal/cells/cell_renderer.h"

namespace duvo::fuzz {
namespace {

const OutputCharset& CharsetNumber(int number) {
    static const OutputCharset charsets[] = {
        OutputCharset::Utf8(),  OutputCharset::LinuxConsole(),         OutputCharset::Ascii(),
        OutputCharset::Cp437(), OutputCharset::ForCodeset("ISO-8859-1"), OutputCharset::ForCodeset("KOI8-R"),
        OutputCharset::ForCodeset("CP1252"),
    };
    return charsets[number % 7];
}

void Check(bool holds) {
    if (!holds) std::abort();
}

void CheckBytes(std::string_view bytes, const OutputCharset& charset) {
    const OutputCharset::Kind kind = charset.kind();
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        if (byte == 0x1B) {
            std::size_t end = i + 1;
            Check(end < bytes.size() && bytes[end] == '[');
            ++end;
            while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
            Check(end < bytes.size() && std::string_view("HABCDmJXb").find(bytes[end]) != std::string_view::npos);
            i = end + 1;
        } else if (byte == '\r' || byte == '\b') {
            ++i;
        } else if (byte == '\n') {
            Check(i > 0 && (bytes[i - 1] == '\r' || bytes[i - 1] == '\n'));
            ++i;
        } else if (byte < 0x20 || byte == 0x7F) {
            Check(false);
        } else if (byte < 0x80) {
            ++i;
        } else if (kind != OutputCharset::Kind::Utf8) {
            const bool c1 = byte <= 0x9F;
            Check(kind == OutputCharset::Kind::Cp437 ? byte != 0x9B : !c1 && byte != 0xFF);
            ++i;
        } else {
            const int length = byte >= 0xF0 && byte <= 0xF4 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
            Check(length != 0 && byte < 0xF5 && i + static_cast<std::size_t>(length) <= bytes.size());
            char32_t codePoint = byte & (0x7F >> length);
            for (int k = 1; k < length; ++k) {
                const auto next = static_cast<std::uint8_t>(bytes[i + static_cast<std::size_t>(k)]);
                Check((next & 0xC0) == 0x80);
                codePoint = (codePoint << 6) | (next & 0x3F);
            }
            Check(codePoint >= 0xA0 && codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF));
            i += static_cast<std::size_t>(length);
        }
    }
}

}  // namespace
}  // namespace duvo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace duvo;
    if (size < 1) return 0;
    const std::uint8_t choice = data[0];
    RenderProfile profile;
    profile.charset = fuzz::CharsetNumber(choice & 0x07);
    profile.colours = static_cast<ColourMode>(((choice >> 3) & 0x03) % 3);
    profile.backColourErase = (choice >> 5) & 1;
    profile.repeat = (choice >> 6) & 1;
    ++data;
    --size;

    TerminalGrid pictures[2];
    std::size_t at = 0;
    for (TerminalGrid& picture : pictures) {
        for (std::size_t cell = 0; cell < picture.size() && at + 5 <= size; ++cell, at += 5) {
            const char32_t glyph = static_cast<char32_t>(data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
                                                         (static_cast<std::uint32_t>(data[at + 3]) << 24));
            picture[cell] = TerminalCell{glyph, static_cast<std::uint8_t>(data[at + 4] & 0x0F),
                                         static_cast<std::uint8_t>(data[at + 4] >> 4)};
        }
        if (at + 5 > size) {
            // A short input's last cell runs on to the end of its row, so runs
            // for REP and ECH come up; the rows below stay blank and cheap.
            std::size_t cell = 1;
            while (cell < picture.size() && !(picture[cell] == TerminalCell{})) ++cell;
            for (; cell < picture.size() && cell % kTextColumns != 0; ++cell) picture[cell] = picture[cell - 1];
        }
    }
    CellRenderer renderer(profile);
    fuzz::CheckBytes(renderer.Render(pictures[0], 0, 0), profile.charset);
    fuzz::CheckBytes(renderer.Render(pictures[1], static_cast<int>(choice % 80), static_cast<int>(choice % 25)),
                     profile.charset);
    return 0;
}
