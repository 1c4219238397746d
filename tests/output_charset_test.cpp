// The glyphs' bytes in each output charset: the character itself where the
// charset has it, else its ASCII look-alike, and never a control byte.

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "platform/host/output_charset.h"

namespace duvo {
namespace {

// Append adds to the string it is given, so each call starts with an empty one and the result is
// the bytes of this glyph alone.
std::string Bytes(const OutputCharset& charset, char32_t glyph) {
    std::string bytes;
    charset.Append(bytes, glyph);
    return bytes;
}

// Every glyph a cell can hold: the 256 PC glyphs, every block element and
// sextant, and the code points a bad cell might carry.
std::u32string EveryGlyph() {
    // Some code points come up twice, such as U+2580, which is both a PC glyph and in the block
    // range. That is harmless, as the string is only walked glyph by glyph.
    std::u32string glyphs(kCp437ToUnicode.begin(), kCp437ToUnicode.end());
    // This takes in the C0 controls, DEL and 0x80-0x9F as code points, the values that would turn
    // into control bytes if a charset passed a small code point straight through.
    for (char32_t c = 0; c < 0x100; ++c) glyphs += c;
    for (char32_t c = 0x2580; c < 0x25A0; ++c) glyphs += c;
    for (char32_t c = 0x1FB00; c < 0x1FB3C; ++c) glyphs += c;
    // A lone surrogate, the replacement character, the last code point of Unicode and the first
    // value past it. The surrogate and 0x110000 have no valid UTF-8 form at all, yet must still
    // give some printable byte.
    for (const char32_t c : {0xD800, 0xFFFD, 0x10FFFF, 0x110000}) glyphs += c;
    return glyphs;
}

// The one way back from Unicode to the PC, which the keys, the window's text
// input, duvostat's sheets and this output all use.
TEST(Cp437, EveryGlyphLeadsBackToItsByteAndNothingElseDoes) {
    // Byte 0 is left out because its glyph leads back to 0x20, as checked below. Since a code
    // point gives one byte at most, the loop also proves that no two bytes from 1 to 255 share a
    // glyph.
    for (int byte = 1; byte < 256; ++byte) {
        EXPECT_EQ(Cp437FromUnicode(kCp437ToUnicode[static_cast<std::size_t>(byte)]), byte) << byte;
    }
    EXPECT_EQ(Cp437FromUnicode(U' '), 0x20);  // not 0x00, which shows a blank too
    // The PC set has pictures at bytes 0x09, 0x1B and 0x7F, but they have code points of their
    // own. Byte 0x1B is the arrow U+2190, so U+001B itself has no way back and must not pass as
    // that byte.
    for (const char32_t none : {U'\0', U'\t', U'\x1B', U'\x7F', U'\x80', U'\u20AC', U'\uFFFD', char32_t{0x110000}}) {
        EXPECT_EQ(Cp437FromUnicode(none), std::nullopt) << static_cast<unsigned>(none);
    }
}

TEST(OutputCharset, NoGlyphGivesAControlByteInAnyCharset) {
    const std::pair<const char*, OutputCharset> charsets[] = {
        {"UTF-8", OutputCharset::Utf8()},
        {"Linux console", OutputCharset::LinuxConsole()},
        {"ASCII", OutputCharset::Ascii()},
        {"CP437", OutputCharset::Cp437()},
        {"Latin-1", OutputCharset::ForCodeset("ISO-8859-1")},
        {"KOI8-R", OutputCharset::ForCodeset("KOI8-R")},
        {"CP1252", OutputCharset::ForCodeset("CP1252")},
        {"EUC-JP", OutputCharset::ForCodeset("EUC-JP")},
        {"ISO-2022-JP", OutputCharset::ForCodeset("ISO-2022-JP")},
    };
    for (const auto& [name, charset] : charsets) {
        const bool utf8 = charset.kind() == OutputCharset::Kind::Utf8;
        for (const char32_t glyph : EveryGlyph()) {
            const std::string bytes = Bytes(charset, glyph);
            ASSERT_FALSE(bytes.empty()) << name;
            if (!utf8) {
                // One byte per glyph keeps one cell to one column. EUC-JP and ISO-2022-JP, which
                // have longer characters, are held to this too. The cast to int is there because
                // C++20 streams refuse a char32_t.
                ASSERT_EQ(bytes.size(), 1u) << name << " U+" << std::hex << int(glyph);
            }
            for (const char byte : bytes) {
                // A plain char may be signed, and 0xE2 would then be negative and fail the test
                // for 0x20 and above.
                const auto b = static_cast<unsigned char>(byte);
                ASSERT_TRUE(b >= 0x20 && b != 0x7F) << name << " U+" << std::hex << int(glyph);
                // In UTF-8 a byte 0x80-0x9F only continues a character.
                const bool c1 = b >= 0x80 && b <= 0x9F;
                // CP437 has letters at 0x80-0x9F, so é may go out as 0x82, but 0x9B is held back
                // even there. The other one-byte charsets may send nothing from that range, not
                // even CP1252, which has printable characters in it.
                const bool pcLetter = charset.kind() == OutputCharset::Kind::Cp437 && b != 0x9B;
                if (!utf8) {
                    ASSERT_FALSE(c1 && !pcLetter) << name << " U+" << std::hex << int(glyph);
                }
            }
        }
    }
}

TEST(OutputCharset, EachCharsetSendsWhatItHasAndLookAlikesForTheRest) {
    struct Case {
        // Only a label for the failure message; the charset under test is `output`.
        const char* charset;
        OutputCharset output;
        char32_t glyph;
        std::string bytes;
    };
    // ╛ ends in the byte 0x9B in UTF-8, which is fine as part of a character, while the code point
    // U+009B is a control and becomes "?". The Linux console gets UTF-8 bytes too, but look-alikes
    // for some glyphs, such as "~" for ▀. The lower-case "iso-8859-1" row shows that the case of a
    // codeset name does not matter.
    const Case cases[] = {
        {"UTF-8", OutputCharset::Utf8(), U'╛', "\xE2\x95\x9B"},
        {"UTF-8", OutputCharset::Utf8(), U'\x9B', "?"},
        {"ASCII", OutputCharset::Ascii(), U'╛', "+"},
        {"ASCII", OutputCharset::Ascii(), U'═', "="},
        {"ASCII", OutputCharset::Ascii(), U'│', "|"},
        {"ASCII", OutputCharset::Ascii(), U'░', "."},
        {"ASCII", OutputCharset::Ascii(), U'▒', ":"},
        {"ASCII", OutputCharset::Ascii(), U'▓', "#"},
        {"ASCII", OutputCharset::Ascii(), U'←', "<"},
        {"ASCII", OutputCharset::Ascii(), U'↓', "v"},
        {"ASCII", OutputCharset::Ascii(), U'é', "e"},
        {"ASCII", OutputCharset::Ascii(), U'▚', "#"},
        {"ASCII", OutputCharset::Ascii(), U'\x1B', "?"},  // a raw control in a cell
        {"Latin-1", OutputCharset::ForCodeset("ISO-8859-1"), U'é', "\xE9"},
        {"Latin-1", OutputCharset::ForCodeset("ISO-8859-1"), U'£', "\xA3"},
        {"Latin-1", OutputCharset::ForCodeset("ISO-8859-1"), U'½', "\xBD"},
        {"Latin-1", OutputCharset::ForCodeset("iso-8859-1"), U'«', "\xAB"},
        {"Latin-1", OutputCharset::ForCodeset("ISO-8859-1"), U'╬', "+"},
        {"Latin-1", OutputCharset::ForCodeset("ISO-8859-1"), U'ÿ', "y"},  // 0xFF is not sent
        {"KOI8-R", OutputCharset::ForCodeset("KOI8-R"), U'═', "\xA0"},
        {"KOI8-R", OutputCharset::ForCodeset("KOI8-R"), U'▀', "~"},  // 0x8B there
        {"CP437", OutputCharset::Cp437(), U'╛', "\xBE"},
        {"CP437", OutputCharset::Cp437(), U'é', "\x82"},
        {"CP437", OutputCharset::Cp437(), U'¢', "c"},  // 0x9B is CSI on the Linux console
        {"CP437", OutputCharset::Cp437(), U'☺', "o"},  // 0x01 is SOH
        {"CP437", OutputCharset::Cp437(), U'⌂', "^"},  // 0x7F is DEL
        {"CP437", OutputCharset::Cp437(), U'▀', "\xDF"},
        {"Linux console", OutputCharset::LinuxConsole(), U'═', "\xE2\x95\x90"},
        {"Linux console", OutputCharset::LinuxConsole(), U'█', "\xE2\x96\x88"},
        {"Linux console", OutputCharset::LinuxConsole(), U'▀', "~"},
        {"Linux console", OutputCharset::LinuxConsole(), U'☺', "o"},
        {"Linux console", OutputCharset::LinuxConsole(), U'é', "\xC3\xA9"},
        {"unknown", OutputCharset::ForCodeset("NO-SUCH-CHARSET"), U'é', "e"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(c.output, c.glyph), c.bytes) << c.charset << " U+" << std::hex << int(c.glyph);
}

// A named setting wins over the locale's codeset, while an empty one or "auto", in any case,
// leaves the choice to the codeset. An unknown name does not fall back to the locale: "klingon"
// gives an eight-bit charset although the codeset is UTF-8.
TEST(OutputCharset, TheSettingOrTheLocaleChooses) {
    using Kind = OutputCharset::Kind;
    struct Case {
        const char* setting;
        const char* codeset;
        bool linuxConsole;
        Kind kind;
        bool halfBlocks;
    };
    // Half blocks depend on the charset and the console together. With UTF-8 they are there on an
    // ordinary terminal but not on the Linux console, whereas CP437 has them on both.
    const Case cases[] = {
        {"", "UTF-8", false, Kind::Utf8, true},
        {"auto", "ANSI_X3.4-1968", false, Kind::EightBit, false},
        {"AUTO", "ISO-8859-1", false, Kind::EightBit, false},
        {"", "UTF-8", true, Kind::Utf8, false},
        {"CP437", "UTF-8", false, Kind::Cp437, true},
        {"cp437", "UTF-8", true, Kind::Cp437, true},
        {"Utf-8", "ANSI_X3.4-1968", false, Kind::Utf8, true},
        {"ascii", "UTF-8", false, Kind::EightBit, false},
        {"klingon", "UTF-8", false, Kind::EightBit, false},
    };
    for (const Case& c : cases) {
        const OutputCharset charset = ChooseOutputCharset(c.setting, c.codeset, c.linuxConsole);
        // ASCII and Latin-1 are both EightBit, so the kind does not tell them apart here.
        EXPECT_EQ(charset.kind(), c.kind) << c.setting << " " << c.codeset;
        EXPECT_EQ(charset.HasHalfBlocks(), c.halfBlocks) << c.setting << " " << c.codeset;
        // The empty setting and "auto" count as valid settings too. The string_view makes this
        // compare the characters instead of two pointers.
        EXPECT_EQ(IsCharsetSetting(c.setting), std::string_view(c.setting) != "klingon");
    }
}

}  // namespace
}  // namespace duvo
