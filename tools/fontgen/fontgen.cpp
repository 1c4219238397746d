// The font generator: turns Debian's console and Hershey font files into the
// C++ source of the program's built-in fonts and graphics images, so the
// program reads no font file at run time.
//
// Usage: fontgen OUTPUT.cpp CONSOLE8x8.psf.gz VGA8x16.psf.gz
//                TRIPLEX.jhf SMALL.jhf SANSSERIF.jhf GOTHIC.jhf

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/fontgen/bitmap_fonts.h"
#include "tools/fontgen/hershey_font.h"
#include "tools/fontgen/images.h"
#include "tools/fontgen/psf_font.h"

namespace {

struct StrokeFontSource {
    const char* function;
    int fontNumber;
    int height_px;  // cap line to baseline at size 1, rows included
};

// Triplex at size 1 and Small at size 3 are the sizes the screens draw with;
// the other two are registered but never drawn, so take Triplex's height.
constexpr StrokeFontSource kStrokeFonts[] = {
    {"TriplexFontImage", 1, 18},
    {"SmallFontImage", 2, 2},
    {"SansSerifFontImage", 3, 18},
    {"GothicFontImage", 4, 18},
};

template <typename Rows>
void WriteBitmapFont(std::ofstream& out, const char* type, const char* name, const std::array<Rows, 256>& font) {
    out << "const std::array<" << type << ", 256> " << name << " = {{\n";
    char text[16];
    for (std::size_t character = 0; character < font.size(); ++character) {
        out << "    {{";
        for (std::size_t row = 0; row < font[character].size(); ++row) {
            std::snprintf(text, sizeof text, "%s0x%02X", row ? ", " : "", font[character][row]);
            out << text;
        }
        std::snprintf(text, sizeof text, "}},  // %02zX\n", character);
        out << text;
    }
    out << "}};\n\n";
}

void WriteImage(std::ofstream& out, const char* function, const std::vector<std::uint8_t>& image) {
    out << "std::span<const std::uint8_t> " << function << "() {\n";
    out << "    static const std::uint8_t kImage[" << image.size() << "] = {";
    char text[8];
    for (std::size_t i = 0; i < image.size(); ++i) {
        out << (i % 16 == 0 ? "\n        " : " ");
        std::snprintf(text, sizeof text, "0x%02X,", image[i]);
        out << text;
    }
    out << "\n    };\n    return kImage;\n}\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: fontgen OUTPUT.cpp CONSOLE8x8.psf.gz VGA8x16.psf.gz "
                             "TRIPLEX.jhf SMALL.jhf SANSSERIF.jhf GOTHIC.jhf\n");
        return 2;
    }
    const auto console8 = fontgen::ReadPsfFont(argv[2]);
    const auto vga16 = fontgen::ReadPsfFont(argv[3]);
    if (!console8 || !vga16) return 1;
    const auto defaultFont = fontgen::BuildDefaultFont(*console8, *vga16);
    const auto vgaFont = fontgen::BuildVgaFont(*vga16);
    if (!defaultFont || !vgaFont) return 1;

    std::vector<std::vector<std::uint8_t>> strokeImages;
    for (std::size_t i = 0; i < std::size(kStrokeFonts); ++i) {
        const auto glyphs = fontgen::ReadHersheyFont(argv[4 + i]);
        if (!glyphs) return 1;
        auto image = fontgen::BuildStrokeFontImage(*glyphs, kStrokeFonts[i].fontNumber, kStrokeFonts[i].height_px);
        if (!image) {
            std::fprintf(stderr, "fontgen: %s: cannot make a font image\n", argv[4 + i]);
            return 1;
        }
        strokeImages.push_back(std::move(*image));
    }

    // Written next to the output and renamed, so a failed run never leaves a
    // half-written source for the build to pick up.
    const std::string output = argv[1], partial = output + ".partial";
    {
        std::ofstream out(partial);
        out << "// Generated at build time by tools/fontgen from Debian's console fonts\n"
               "// (Uni2-VGA8, default8x16) and Hershey fonts. Do not edit.\n\n"
               "#include \"platform/fonts/font_data.h\"\n"
               "#include \"platform/graphics/built_in_images.h\"\n\n"
               "namespace duvo {\n\n";
        WriteBitmapFont(out, "Glyph8x8", "kDefaultFontGlyphs", *defaultFont);
        WriteBitmapFont(out, "Glyph8x16", "kVgaFontGlyphs", *vgaFont);
        WriteImage(out, "EgaVgaDriverImage", fontgen::BuildDriverImage());
        for (std::size_t i = 0; i < std::size(kStrokeFonts); ++i)
            WriteImage(out, kStrokeFonts[i].function, strokeImages[i]);
        out << "}  // namespace duvo\n";
        if (!out.flush()) {
            std::fprintf(stderr, "fontgen: cannot write %s\n", partial.c_str());
            return 1;
        }
    }
    if (std::rename(partial.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "fontgen: cannot rename %s\n", partial.c_str());
        return 1;
    }
    return 0;
}
