#include "platform/host/output_charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>

#include "platform/cp437.h"

namespace duvo {
namespace {

// The look-alike of each PC glyph from 0x80 up, and of 0x00-0x1F. Accents
// are dropped, single and double box lines are '-' '=' '|' with '+' at every
// corner and crossing, the shades run '.' ':' '#' from light to dark.
constexpr std::string_view kLookAlikeLow = " oo****o#o#mfdd*><|!PS=|^v><L-^v";
constexpr std::string_view kLookAlikeHigh =
    "CueaaaaceeeiiiAA"  // 0x80 Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "EaAooouuyOUcLYPf"  // 0x90 É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "aiounNao?--%%!<>"  // 0xA0 á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    ".:#|++++++|+++++"  // 0xB0 ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "++++-++++++++=++"  // 0xC0 └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "+++++++++++#_[]~"  // 0xD0 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    "aBGpEsutFOOd8fen"  // 0xE0 α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    "=+><()/~o..vn2# ";  // 0xF0 ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ nbsp
static_assert(kLookAlikeLow.size() == 32 && kLookAlikeHigh.size() == 128);

constexpr char kHouseLookAlike = '^';  // 0x7F ⌂

// The PC glyphs that some of the Linux console's standard fonts lack (read
// from the Unicode tables of console-setup's Uni2-* and Lat15-* fonts, whose
// block elements are only █ ░ ▒).
constexpr std::u32string_view kMissingFromConsoleFonts =
    U"☺☻♥♣♠◘○◙♂♀♪♫☼►◄↕▬↨∟↔⌂₧⌐▓▄▌▐▀αΓΣστΦΘΩδ∞φε∩≡⌠⌡∙√ⁿ";

// The five block characters a mosaic of halves is drawn with.
constexpr std::array<char32_t, 5> kBlocks = {U'█', U'▀', U'▄', U'▌', U'▐'};

// The PC byte whose glyph is `glyph`, or -1. The blank is 0x20, not 0x00.
int PcByteOf(char32_t glyph) {
    const std::optional<std::uint8_t> byte = Cp437FromUnicode(glyph);
    return byte ? *byte : -1;
}

bool IsPrintableAscii(char32_t glyph) { return glyph >= 0x20 && glyph < 0x7F; }

// A byte an 8-bit terminal shows as a character: printable ASCII or GR but
// for 0xFF, DEL's place in GR, which a terminal with a 94-character set
// there ignores (the row would shift).
bool IsGraphicByte(unsigned char byte) { return (byte >= 0x20 && byte < 0x7F) || (byte >= 0xA0 && byte < 0xFF); }

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

// The one byte iconv gives for `glyph` in the charset, or 0 when it gives
// none, more than one, or a byte that is not a graphic character.
char SingleByteOf(iconv_t converter, char32_t glyph) {
    char in[4];
    for (int i = 0; i < 4; ++i) in[i] = static_cast<char>((glyph >> (8 * i)) & 0xFF);
    char result[8];
    char* inPointer = in;
    char* outPointer = result;
    std::size_t inLeft = sizeof in, outLeft = sizeof result;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1)) return 0;
    // A stateful charset may add a shift back to its initial state.
    if (iconv(converter, nullptr, nullptr, &outPointer, &outLeft) == static_cast<std::size_t>(-1)) return 0;
    if (outPointer - result != 1 || !IsGraphicByte(static_cast<unsigned char>(result[0]))) return 0;
    return result[0];
}

}  // namespace

char AsciiLookAlike(char32_t glyph) {
    if (IsPrintableAscii(glyph)) return static_cast<char>(glyph);
    const int pc = PcByteOf(glyph);
    if (pc >= 0x80) return kLookAlikeHigh[static_cast<std::size_t>(pc - 0x80)];
    if (pc == 0x7F) return kHouseLookAlike;
    if (pc >= 0 && pc < 0x20) return kLookAlikeLow[static_cast<std::size_t>(pc)];
    if (glyph == 0) return ' ';
    // The mosaic's other block elements and sextants.
    if ((glyph >= 0x2580 && glyph <= 0x259F) || (glyph >= 0x1FB00 && glyph <= 0x1FB3B)) return '#';
    return '?';
}

OutputCharset::OutputCharset() = default;

OutputCharset OutputCharset::Utf8() { return OutputCharset(); }

OutputCharset OutputCharset::LinuxConsole() {
    OutputCharset charset;
    charset.consoleFont_ = true;
    for (std::size_t pc = 0; pc < 256; ++pc)
        charset.pcBytes_[pc] = kMissingFromConsoleFonts.find(kCp437ToUnicode[pc]) == std::u32string_view::npos;
    return charset;
}

OutputCharset OutputCharset::Ascii() {
    OutputCharset charset;
    charset.kind_ = Kind::EightBit;
    return charset;
}

OutputCharset OutputCharset::Cp437() {
    OutputCharset charset;
    charset.kind_ = Kind::Cp437;
    for (std::size_t pc = 0x20; pc < 256; ++pc)
        if (pc != 0x7F && pc != 0x9B) charset.pcBytes_[pc] = static_cast<char>(pc);
    charset.pcBytes_[0] = ' ';
    for (std::size_t i = 0; i < kBlocks.size(); ++i)
        charset.blockBytes_[i] = static_cast<char>(PcByteOf(kBlocks[i]));
    return charset;
}

OutputCharset OutputCharset::ForCodeset(std::string_view codeset) {
    const std::string name = Lowered(codeset);
    if (name == "utf-8" || name == "utf8") return Utf8();
    if (name == "ibm437" || name == "cp437") return Cp437();
    OutputCharset charset = Ascii();
    if (name.empty() || name == "ansi_x3.4-1968" || name == "ascii" || name == "us-ascii") return charset;
    const std::string target(codeset);
    const iconv_t converter = iconv_open(target.c_str(), "UTF-32LE");
    if (converter == reinterpret_cast<iconv_t>(-1)) return charset;
    for (std::size_t pc = 0; pc < 256; ++pc) {
        const char32_t glyph = kCp437ToUnicode[pc];
        // Printable ASCII is itself in every charset a terminal reads.
        charset.pcBytes_[pc] = IsPrintableAscii(glyph) ? static_cast<char>(glyph) : SingleByteOf(converter, glyph);
    }
    for (std::size_t i = 0; i < kBlocks.size(); ++i) charset.blockBytes_[i] = SingleByteOf(converter, kBlocks[i]);
    iconv_close(converter);
    return charset;
}

bool OutputCharset::HasHalfBlocks() const {
    if (kind_ == Kind::Utf8) return !consoleFont_;
    return std::all_of(blockBytes_.begin(), blockBytes_.end(), [](char byte) { return byte != 0; });
}

char OutputCharset::ByteOf(char32_t glyph) const {
    if (IsPrintableAscii(glyph)) return static_cast<char>(glyph);
    const int pc = PcByteOf(glyph);
    if (pc >= 0 && pcBytes_[static_cast<std::size_t>(pc)] != 0) return pcBytes_[static_cast<std::size_t>(pc)];
    const auto block = std::find(kBlocks.begin(), kBlocks.end(), glyph);
    if (block != kBlocks.end() && blockBytes_[static_cast<std::size_t>(block - kBlocks.begin())] != 0)
        return blockBytes_[static_cast<std::size_t>(block - kBlocks.begin())];
    return AsciiLookAlike(glyph);
}

void OutputCharset::Append(std::string& out, char32_t glyph) const {
    if (IsPrintableAscii(glyph)) {
        out += static_cast<char>(glyph);
        return;
    }
    if (kind_ != Kind::Utf8) {
        out += ByteOf(glyph);
        return;
    }
    // No C0 or C1 control, no DEL, no surrogate and nothing beyond Unicode.
    const bool safe = glyph >= 0xA0 && !(glyph >= 0xD800 && glyph <= 0xDFFF) && glyph <= 0x10FFFF;
    if (!safe) {
        out += '?';
        return;
    }
    if (consoleFont_) {
        const int pc = PcByteOf(glyph);
        const bool inFonts = pc >= 0 ? pcBytes_[static_cast<std::size_t>(pc)] != 0
                                     : !((glyph >= 0x2580 && glyph <= 0x259F) || glyph >= 0x1FB00);
        if (!inFonts) {
            out += AsciiLookAlike(glyph);
            return;
        }
    }
    AppendUtf8(out, glyph);
}

std::size_t OutputCharset::Length(char32_t glyph) const {
    if (IsPrintableAscii(glyph) || kind_ != Kind::Utf8) return 1;
    std::string bytes;
    Append(bytes, glyph);
    return bytes.size();
}

bool IsCharsetSetting(std::string_view setting) {
    const std::string name = Lowered(setting);
    return name.empty() || name == "auto" || name == "utf-8" || name == "utf8" || name == "cp437" || name == "ascii";
}

OutputCharset ChooseOutputCharset(std::string_view setting, std::string_view localeCodeset, bool linuxConsole) {
    const std::string name = Lowered(setting);
    OutputCharset charset = OutputCharset::Ascii();
    if (name.empty() || name == "auto") {
        charset = OutputCharset::ForCodeset(localeCodeset);
    } else if (name == "utf-8" || name == "utf8") {
        charset = OutputCharset::Utf8();
    } else if (name == "cp437") {
        return OutputCharset::Cp437();
    }
    if (linuxConsole && charset.kind() == OutputCharset::Kind::Utf8) return OutputCharset::LinuxConsole();
    return charset;
}

std::string LocaleCodeset() {
    // Only asked, not kept: the rest of the program reads its files in the
    // C locale's rules whatever the user's locale is.
    const char* current = setlocale(LC_CTYPE, nullptr);
    const std::string saved = current ? current : "C";
    std::string codeset = "ANSI_X3.4-1968";
    if (setlocale(LC_CTYPE, "") != nullptr) codeset = nl_langinfo(CODESET);
    setlocale(LC_CTYPE, saved.c_str());
    return codeset;
}

}  // namespace duvo
