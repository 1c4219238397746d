// The icon generator: draws duvoread-window's desktop icon, the viewer's
// activity chart in small, as a palette PNG for each size of the hicolor
// theme. Each size is laid out on its own pixel grid, not scaled from
// another, so that its lines stay whole pixels: at 16 px a one-pixel red
// frame, the title band, and four bars that read as a bar chart.
//
// Usage: icongen OUTDIR SIZE...
//   writes OUTDIR/hicolor/SIZExSIZE/apps/duvoread-window.png

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/png_writer.h"
#include "platform/pc_palette.h"

namespace {

enum Colour : std::uint8_t {
    kBlack = 0,
    kRed = 4,
    kMagenta = 5,
    kLightBlue = 9,
    kLightRed = 12,
    kLightMagenta = 13,
    kYellow = 14,
};

class Icon {
public:
    explicit Icon(int size_px) : size_px_(size_px), pixels_(static_cast<std::size_t>(size_px * size_px), kBlack) {}

    // Fills the rectangle from (x, y), `width` by `height`, clipped to the icon.
    void Fill(int x, int y, int width, int height, Colour colour) {
        for (int row = std::max(y, 0); row < std::min(y + height, size_px_); ++row)
            for (int column = std::max(x, 0); column < std::min(x + width, size_px_); ++column)
                pixels_[static_cast<std::size_t>(row * size_px_ + column)] = colour;
    }
    // A frame `line` pixels wide just inside the rectangle.
    void Frame(int x, int y, int width, int height, int line, Colour colour) {
        Fill(x, y, width, line, colour);
        Fill(x, y + height - line, width, line, colour);
        Fill(x, y, line, height, colour);
        Fill(x + width - line, y, line, height, colour);
    }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

private:
    int size_px_;
    std::vector<std::uint8_t> pixels_;
};

int Scaled(int size_px, int numerator, int denominator) {
    return std::max(1, (size_px * numerator + denominator / 2) / denominator);
}

Icon Draw(int size) {
    Icon icon(size);
    // The chart's double red frame; one line where there is no room for two.
    const int line = Scaled(size, 1, 24);
    int inner = 0;
    if (size >= 32) {
        icon.Frame(0, 0, size, size, line, kRed);
        icon.Frame(2 * line, 2 * line, size - 4 * line, size - 4 * line, line, kRed);
        inner = 3 * line;
    } else {
        icon.Frame(0, 0, size, size, line, kRed);
        inner = line;
    }
    const int inside = size - 2 * inner;

    // The title band, with a line of yellow "text" across its middle.
    const int band = Scaled(size, 3, 16);
    icon.Fill(inner, inner, inside, band, kLightBlue);
    const int text = std::max(1, band / 3);
    const int textTop = inner + (band - text) / 2;
    const int margin = std::max(1, inside / 12);
    constexpr int kWords[] = {4, 2, 5, 3};  // word lengths in sixteenths of the band's width
    int x = inner + margin;
    for (int word : kWords) {
        const int width = std::max(1, inside * word / 16);
        if (x + width > inner + inside - margin) break;
        icon.Fill(x, textTop, width, text, kYellow);
        x += width + std::max(1, inside / 16);
    }

    // Four bars standing on the chart's floor, the tallest reaching nearly
    // up to the band. From 24 px on, each has the chart's 3D top and side.
    constexpr int kBars = 4;
    constexpr int kHeights[kBars] = {60, 85, 45, 100};  // percent of the room
    const int floor = size - inner - std::max(1, inside / 14);
    const int top = inner + band + std::max(1, inside / 7);
    const int room = floor - top;
    const int depth = size >= 24 ? std::max(1, inside / 22) : 0;
    const int span = inside - 2 * margin;
    const int gap = std::max(1, span / 14);
    const int width = (span - (kBars - 1) * gap - depth) / kBars;
    const int left = inner + (inside - (kBars * width + (kBars - 1) * gap + depth)) / 2;
    for (int bar = 0; bar < kBars; ++bar) {
        const int height = std::max(1, room * kHeights[bar] / 100 - depth);
        const int barX = left + bar * (width + gap);
        const int barY = floor - height;
        // Without the 3D faces a bar is light red, to stand out from the black.
        icon.Fill(barX, barY, width, height, depth > 0 ? kRed : kLightRed);
        if (depth > 0) {
            icon.Fill(barX + depth, barY - depth, width, depth, kLightMagenta);
            icon.Fill(barX + width, barY - depth, depth, height, kMagenta);
            if (size >= 48) icon.Frame(barX, barY, width, height, std::max(1, depth / 2), kLightRed);
        }
    }
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: icongen OUTDIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    for (int argument = 2; argument < argc; ++argument) {
        const int size = std::atoi(argv[argument]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "icongen: %s is not a size from 16 to 1024\n", argv[argument]);
            return 2;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = out / "hicolor" / name / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const Icon icon = Draw(size);
        std::string failure;
        if (error || !duvo::WriteIndexedPng(folder / "duvoread-window.png", size, size, icon.Pixels(), duvo::kPcPalette,
                                            failure)) {
            std::fprintf(stderr, "icongen: %s: %s\n", (folder / "duvoread-window.png").c_str(),
                         error ? error.message().c_str() : failure.c_str());
            return 1;
        }
    }
    return 0;
}
