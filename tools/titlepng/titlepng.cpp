// The title picture generator: draws the title screen as the viewer draws
// it and writes its kitty PNG, compressed once here with zopfli at far more
// effort than a start could afford, into a C++ source for the terminal
// program. The title has no data of its own (no board, no configuration,
// and the line editor echoes black on black), so its frame is the same in
// every run and the program sends these bytes without encoding anything.
//
// Usage: titlepng OUTPUT.cpp [ITERATIONS]
//   ITERATIONS is how many passes zopfli makes over the filter choice that
//   its default (15 passes) makes smallest (60; the build asks for 150).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_front_end.h"
#include "platform/pc_palette.h"
#include "platform/pc_platform.h"
#include "platform/terminal/pixels/frame_scaling.h"
#include "platform/terminal/pixels/kitty_png.h"
#include "screens/title_screen.h"

namespace {

// zopfli's own default ranks the filter choices; the one chosen gets the
// passes asked for.
constexpr int kRankingIterations = 15;
int g_iterations = 60;

std::vector<std::uint8_t> RankingZopfli(std::span<const std::uint8_t> data) {
    return duvo::ZopfliStream(data, kRankingIterations, true);
}
std::vector<std::uint8_t> FinalZopfli(std::span<const std::uint8_t> data) {
    return duvo::ZopfliStream(data, g_iterations, true);
}

void WriteArray(std::ofstream& out, std::string_view name, std::string_view bytes) {
    out << "constexpr unsigned char " << name << "[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 20 == 0) out << "\n   ";
        out << ' ' << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
    }
    out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: titlepng OUTPUT.cpp [ITERATIONS]\n");
        return 2;
    }
    if (argc == 3) g_iterations = std::max(1, std::atoi(argv[2]));

    duvo::HeadlessFrontEnd frontEnd;
    frontEnd.QueueText("\n");
    duvo::PcPlatform platform(frontEnd);
    duvo::RegisterGraphicsResources(platform.graphics, platform.console);
    duvo::ShowTitleScreen(platform, duvo::GraphicsSelection{});
    if (frontEnd.Frames().empty() || frontEnd.Frames().front().mode != duvo::DisplayMode::Graphics) {
        std::fprintf(stderr, "titlepng: the title screen showed no graphics frame\n");
        return 1;
    }
    const duvo::PcDisplay& title = frontEnd.Frames().front();
    const std::vector<std::uint8_t> png =
        duvo::EncodeIndexedPng(duvo::ScaleFrame(title, duvo::kFrameWidth_px, duvo::kFrameHeight_px), duvo::kPcPalette,
                               FinalZopfli, RankingZopfli);
    if (png.empty()) {
        std::fprintf(stderr, "titlepng: the PNG could not be made\n");
        return 1;
    }

    const std::string temporary = std::string(argv[1]) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << "// Made by tools/titlepng at build time: the title screen's frame, as\n"
               "// its runs of one colour, and its kitty PNG.\n\n"
               "#include \"platform/terminal/pixels/title_picture.h\"\n\n"
               "namespace duvo {\nnamespace {\n\n";
        WriteArray(out, "kRuns", duvo::FrameRuns(title.frame));
        WriteArray(out, "kPng", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        out << "\n}  // namespace\n\n"
               "PrebuiltPicture TitlePicture() {\n"
               "    return {std::string_view(reinterpret_cast<const char*>(kRuns), sizeof kRuns),\n"
               "            std::string_view(reinterpret_cast<const char*>(kPng), sizeof kPng)};\n"
               "}\n\n"
               "}  // namespace duvo\n";
        if (!out.flush()) {
            std::fprintf(stderr, "titlepng: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "titlepng: cannot rename %s to %s\n", temporary.c_str(), argv[1]);
        return 1;
    }
    std::printf("titlepng: the title's PNG is %zu B\n", png.size());
    return 0;
}
