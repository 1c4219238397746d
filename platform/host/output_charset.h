#pragma once

// The bytes a glyph goes out as, in the charset the terminal reads.
//
// Every glyph the programs show (the PC's 256 code page 437 glyphs, the
// mosaic's block characters) goes out as:
//   - UTF-8: itself, UTF-8 encoded;
//   - an 8-bit charset of the locale (Latin-1, KOI8-R, ...): its own byte
//     where the charset has the character, else one fixed ASCII look-alike;
//   - ASCII (the C and POSIX locales): the look-alike for everything above
//     0x7E;
//   - CP437, for terminals whose font is the PC's (BBS terminals, consoles
//     with a PC font): the PC byte itself.
// Whatever the charset, no glyph ever gives a control byte: nothing below
// 0x20, no DEL, and, in every 8-bit charset, no byte 0x80-0x9F, which an
// 8-bit terminal takes as a C1 control (0x9B is CSI), and no 0xFF. In
// CP437, whose 0x80-0x9F are letters, only 0x9B is held back, since the
// Linux console obeys it as CSI even with a PC font.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace duvo {

class OutputCharset {
public:
    enum class Kind { Utf8, Cp437, EightBit };

    // UTF-8, every glyph as itself.
    OutputCharset();

    static OutputCharset Utf8();
    // UTF-8 limited to the glyphs that the Linux console's standard fonts
    // hold (console-setup's Uni2 and Lat15 sets); the rest as look-alikes.
    static OutputCharset LinuxConsole();
    static OutputCharset Ascii();
    static OutputCharset Cp437();
    // The charset of a locale by its codeset name (as nl_langinfo(CODESET)
    // gives it): UTF-8, or any charset iconv knows, of which only the
    // characters that are one byte from 0xA0 up are used. A name iconv does
    // not know is ASCII.
    static OutputCharset ForCodeset(std::string_view codeset);

    Kind kind() const { return kind_; }
    // Whether the half and full block characters go out as themselves, so a
    // mosaic can be drawn of them.
    bool HasHalfBlocks() const;
    // Whether the quadrants, eighths and sextants can be sent.
    bool HasBlockElements() const { return kind_ == Kind::Utf8 && !consoleFont_; }

    void Append(std::string& out, char32_t glyph) const;
    std::size_t Length(char32_t glyph) const;

private:
    // The byte for a glyph in an 8-bit charset (CP437 included).
    char ByteOf(char32_t glyph) const;

    Kind kind_ = Kind::Utf8;
    bool consoleFont_ = false;
    // 8-bit charsets: the byte for each PC glyph (0 where the look-alike
    // goes out instead), and for the five blocks.
    std::array<char, 256> pcBytes_{};
    std::array<char, 5> blockBytes_{};
};

// A fixed printable ASCII character that reads like `glyph`: '+' '-' '|' for
// the box drawing, '#' ':' '.' for the shades, '<' '>' '^' 'v' for the
// arrows, the bare letter for an accented one, and so on.
char AsciiLookAlike(char32_t glyph);

// The charset the user asked for: `setting` is "auto" (or empty) for the
// locale's, or "utf-8", "cp437" or "ascii" in any case. `linuxConsole`
// limits a UTF-8 charset to the console's glyphs. An unknown setting is
// ASCII, which every terminal shows.
OutputCharset ChooseOutputCharset(std::string_view setting, std::string_view localeCodeset, bool linuxConsole);

// Whether `setting` is one of the names ChooseOutputCharset knows.
bool IsCharsetSetting(std::string_view setting);

// The codeset of the user's locale (LC_ALL, LC_CTYPE, LANG), as
// setlocale(LC_CTYPE, "") and nl_langinfo(CODESET) give it. The C locale's
// is "ANSI_X3.4-1968", ASCII.
std::string LocaleCodeset();

}  // namespace duvo
