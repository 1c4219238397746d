#include "bench/graphics_rows.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "bench/child_process.h"
#include "bench/image_decoders.h"
#include "platform/host/png_writer.h"
#include "platform/terminal/pixels/frame_scaling.h"
#include "platform/terminal/pixels/kitty_graphics.h"
#include "platform/terminal/pixels/kitty_png.h"
#include "platform/terminal/pixels/sixel_graphics.h"
#include "platform/terminal/pixels/title_picture.h"
#include "programs/duvostat/report/chart_png.h"

namespace duvo::bench {
namespace {

namespace fs = std::filesystem;

// A run that takes longer is killed, and its non-zero result leaves the PNG anchor empty.
constexpr int kZopflipngTimeout_ms = 60000;

using Decoder = std::function<std::optional<RgbPicture>(std::string_view)>;
using Comparison = std::function<bool(const RgbPicture&, const RgbPicture&)>;

// The strict comparison, for PNG, which carries 8-bit colours unchanged. Sixel rows use SixelShows
// instead.
bool Equal(const RgbPicture& shown, const RgbPicture& expected) { return shown == expected; }

// The reference for both formats, made straight from the indices so that no encoder has a part in
// it.
RgbPicture ColoursOf(const IndexedImage& image) {
    RgbPicture picture{image.width_px, image.height_px, {}};
    for (std::uint8_t index : image.pixels) picture.pixels.push_back(kPcPalette[index & 0x0F]);
    return picture;
}

struct Encoded {
    std::size_t bytes = 0;
    bool exact = false;
};

// The size comes separately from the bytes to decode, because a PNG is counted alone but decoded
// from inside its kitty sequence. A picture that fails to decode counts as not exact.
Encoded Check(std::size_t size, const std::string& shown, const Decoder& decode, const Comparison& same,
              const RgbPicture& expected) {
    const std::optional<RgbPicture> picture = decode(shown);
    return Encoded{size, picture && same(*picture, expected)};
}

Encoded CheckPng(const std::vector<std::uint8_t>& png, const RgbPicture& expected) {
    return Check(png.size(), KittyPlaceImage(png, kTextColumns, kTextRows), DecodeKitty, Equal, expected);
}

std::string Described(const Encoded& encoded) {
    return FormatBytes(static_cast<double>(encoded.bytes)) + (encoded.exact ? " (exact)" : " (not exact)");
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Needs at least one value. An even count gives the upper of the middle two: 1, 2, 3, 4 gives
    // 3.
    return values[values.size() / 2];
}

// The median time of `runs` runs of `encode`, in milliseconds.
double TimeOf(int runs, const std::function<void()>& encode) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        encode();
        times.push_back(MillisecondsSince(start));
    }
    return Median(times);
}

// zopfli at its defaults (15 passes, blocks split), in place of the
// program's single pass: what more effort would still gain.
std::vector<std::uint8_t> ZopfliDefaults(std::span<const std::uint8_t> data) { return ZopfliStream(data, 15, true); }

// A 9600-baud line: 960 bytes a second, the PNG going as base64.
double TransferAt9600_ms(std::size_t pngBytes) { return static_cast<double>((pngBytes + 2) / 3 * 4) / 960.0 * 1000.0; }

// What a user would pick for the smallest PNG: zopflipng -m, given the frame
// as a plain PNG from libpng. Empty if zopflipng is not installed or failed.
std::vector<std::uint8_t> Zopflipng(const PcDisplay& display) {
    // The process id keeps two benches running at once out of each other's files.
    const fs::path folder = fs::temp_directory_path() / ("duvoread-bench-png-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::vector<std::uint8_t> bytes;
    std::string failure;
    if (WriteFramePng(folder / "frame.png", display, failure)) {
        // The first program found decides: if it fails, the second path is not tried.
        for (const char* program : {"/usr/bin/zopflipng", "/usr/local/bin/zopflipng"}) {
            if (access(program, X_OK) != 0) continue;
            ChildLaunch launch;
            launch.arguments = {program, "-m", "-y", (folder / "frame.png").string(), (folder / "best.png").string()};
            if (WaitForChild(StartChild(launch), kZopflipngTimeout_ms) == 0) {
                std::ifstream in(folder / "best.png", std::ios::binary);
                bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            break;
        }
    }
    // The result is already in memory, so the folder goes whether or not the run worked.
    fs::remove_all(folder);
    return bytes;
}

// The exact one-pass sixel encoder that is the anchor for ours. Each band
// of six rows is painted in passes from the left; a pass paints at each
// column one colour of that column, switching colour within the pass where
// it changes (#n), and the colour selected last stays selected into the
// next pass and the next band. The first pass paints the band's most
// frequent colour over the whole band, each later pass each column's next
// other colour (most frequent in the band first), only its own pixels.
// Runs of one sixel go as !n where shorter.
std::string OnePassSixel(const IndexedImage& image) {
    std::array<bool, 16> used{};
    for (std::uint8_t pixel : image.pixels) used[pixel] = true;
    std::string out = "\x1bP0;1q\"1;1;" + std::to_string(image.width_px) + ";" + std::to_string(image.height_px);
    for (std::size_t colour = 0; colour < 16; ++colour) {
        if (!used[colour]) continue;
        const auto percent = [](int channel) { return std::to_string((channel * 100 + 127) / 255); };
        out += "#" + std::to_string(colour) + ";2;" + percent(kPcPalette[colour].red) + ";" +
               percent(kPcPalette[colour].green) + ";" + percent(kPcPalette[colour].blue);
    }
    int selected = -1;
    char runSixel = 0;
    int runLength = 0;
    const auto flush = [&] {
        if (runLength > 3) {
            out += "!" + std::to_string(runLength) + runSixel;
        } else {
            out.append(static_cast<std::size_t>(runLength), runSixel);
        }
        runLength = 0;
    };
    const auto put = [&](char sixel) {
        if (runLength > 0 && sixel != runSixel) flush();
        runSixel = sixel;
        ++runLength;
    };
    for (int top = 0; top < image.height_px; top += 6) {
        const int rows = std::min(6, image.height_px - top);
        std::array<int, 16> count{};
        for (int y = top; y < top + rows; ++y)
            for (int x = 0; x < image.width_px; ++x) ++count[image.Pixel(x, y)];
        std::array<int, 16> byFrequency{};
        for (int colour = 0; colour < 16; ++colour) byFrequency[static_cast<std::size_t>(colour)] = colour;
        std::stable_sort(byFrequency.begin(), byFrequency.end(), [&](int a, int b) {
            return count[static_cast<std::size_t>(a)] > count[static_cast<std::size_t>(b)];
        });
        // Each column's colours, the band's ground (painted whole) first,
        // then the others most frequent in the band first, with the rows
        // they cover.
        const int ground = byFrequency[0];
        std::vector<std::vector<std::pair<int, int>>> columns(static_cast<std::size_t>(image.width_px));
        std::size_t passes = 0;
        for (int x = 0; x < image.width_px; ++x) {
            columns[static_cast<std::size_t>(x)].emplace_back(ground, (1 << rows) - 1);
            for (int colour : byFrequency) {
                if (colour == ground) continue;
                int bits = 0;
                for (int y = top; y < top + rows; ++y)
                    if (image.Pixel(x, y) == colour) bits |= 1 << (y - top);
                if (bits != 0) columns[static_cast<std::size_t>(x)].emplace_back(colour, bits);
            }
            passes = std::max(passes, columns[static_cast<std::size_t>(x)].size());
        }
        if (top > 0) out += '-';
        for (std::size_t pass = 0; pass < passes; ++pass) {
            if (pass > 0) out += '$';
            int end = image.width_px;
            while (columns[static_cast<std::size_t>(end - 1)].size() <= pass) --end;
            for (int x = 0; x < end; ++x) {
                const auto& column = columns[static_cast<std::size_t>(x)];
                if (column.size() <= pass) {
                    put('?');
                    continue;
                }
                const auto [colour, bits] = column[pass];
                if (colour != selected) {
                    if (runLength > 0) flush();
                    out += "#" + std::to_string(colour);
                    selected = colour;
                }
                put(static_cast<char>('?' + bits));
            }
            if (runLength > 0) flush();
        }
    }
    return out + "\x1b\\";
}

TableRow PictureRow(const std::string& measure, const Encoded& ours, const std::string& detail,
                    const std::string& anchorName, const Encoded& anchor, double allowance) {
    const double ratio = static_cast<double>(ours.bytes) / static_cast<double>(anchor.bytes);
    return TableRow{measure,
                    Described(ours) + detail,
                    anchorName + " " + Described(anchor),
                    "-",
                    FormatRatio(ratio) + " of anchor",
                    "<= " + FormatRatio(allowance) + " anchor, exact",
                    VerdictOf(ours.exact && ratio <= allowance)};
}

// A row for comparison only (another encoder, or ours before): no goal.
TableRow ComparisonRow(TableRow row) {
    row.goal = "- (for comparison)";
    row.verdict = Verdict::NotMeasured;
    return row;
}

}  // namespace

std::vector<TableRow> GraphicsRows(const SessionScreens& session) {
    std::vector<TableRow> rows;
    const std::pair<const char*, const PcDisplay*> screens[] = {{"title", &session.title}, {"chart", &session.chart}};
    for (const auto& [name, display] : screens) {
        const IndexedImage image = ScaleFrame(*display, kFrameWidth_px, kFrameHeight_px);
        const RgbPicture expected = ColoursOf(image);

        // The PNG as the program sends it: the title's made at build time,
        // any other frame's encoded when it is shown, against zlib at level
        // 9 (before) and zopfli at its defaults, after the same filters.
        const bool title = std::string_view(name) == "title";
        const auto ours = title ? std::vector<std::uint8_t>(TitlePicture().png.begin(), TitlePicture().png.end())
                                : EncodeIndexedPng(image, kPcPalette);
        const double ours_ms = title ? 0.0 : TimeOf(9, [&] { EncodeIndexedPng(image, kPcPalette); });
        const auto zlib = EncodeIndexedPng(image, kPcPalette, ZlibBest);
        const double zlib_ms = TimeOf(21, [&] { EncodeIndexedPng(image, kPcPalette, ZlibBest); });
        const auto zopfli = EncodeIndexedPng(image, kPcPalette, ZopfliDefaults);
        const double zopfli_ms = TimeOf(3, [&] { EncodeIndexedPng(image, kPcPalette, ZopfliDefaults); });
        const std::vector<std::uint8_t> best = Zopflipng(*display);
        const std::string measure = std::string("Graphics: ") + name + ", kitty PNG";
        const double allowance = title ? 1.00 : 1.10;
        if (best.empty()) {
            rows.push_back(NotMeasuredRow(measure, "n/a (no zopflipng)", "<= " + FormatRatio(allowance) + " anchor, exact"));
        } else {
            const Encoded anchor = CheckPng(best, expected);
            rows.push_back(PictureRow(measure, CheckPng(ours, expected),
                                      title ? " (made at build time)" : " in " + FormatMilliseconds(ours_ms),
                                      "zopflipng -m", anchor, allowance));
            rows.push_back(ComparisonRow(PictureRow(measure + " with zlib 9 (before)", CheckPng(zlib, expected),
                                                    " in " + FormatMilliseconds(zlib_ms), "zopflipng -m", anchor,
                                                    allowance)));
            rows.push_back(ComparisonRow(PictureRow(measure + " with zopfli's defaults (not used)",
                                                    CheckPng(zopfli, expected), " in " + FormatMilliseconds(zopfli_ms),
                                                    "zopflipng -m", anchor, allowance)));
            if (display == &session.chart) {
                // The web report's 10-day picture is this screen, for the
                // board's last ten days, made by the report's own encoder.
                const std::optional<std::string> report = stat::ChartPng(*display);
                const double report_ms = TimeOf(5, [&] { stat::ChartPng(*display); });
                const std::vector<std::uint8_t> reportBytes =
                    report ? std::vector<std::uint8_t>(report->begin(), report->end()) : std::vector<std::uint8_t>{};
                rows.push_back(PictureRow("Graphics: chart, the web report's PNG", CheckPng(reportBytes, expected),
                                          " in " + FormatMilliseconds(report_ms), "zopflipng -m", anchor, 1.05));
            }
        }
        if (!title) {
            // Worth its time where it pays: the extra encoding against the
            // time the bytes it saves take on a 9600-baud line.
            const double saved_ms = TransferAt9600_ms(zlib.size()) - TransferAt9600_ms(ours.size());
            const double extra_ms = ours_ms - zlib_ms;
            rows.push_back(TableRow{measure + ": encoding time over zlib 9",
                                    FormatMilliseconds(extra_ms) + " more",
                                    FormatMilliseconds(saved_ms) + " less on the line (" +
                                        std::to_string(zlib.size() - ours.size()) + " B fewer at 9600 baud)",
                                    "-",
                                    FormatRatio(extra_ms / saved_ms),
                                    "< the time saved",
                                    VerdictOf(extra_ms < saved_ms)});
        }

        // The sixel as sent: the frame over 80x25 cells of 8x16 pixels.
        const IndexedImage sent = ScaleFrame(*display, kTextColumns * 8, kTextRows * 16);
        const RgbPicture sentColours = ColoursOf(sent);
        const std::string sixel = EncodeSixel(sent);
        const std::string anchor = OnePassSixel(sent);
        rows.push_back(PictureRow(std::string("Graphics: ") + name + ", sixel as sent (640x400)",
                                  Check(sixel.size(), sixel, DecodeSixel, SixelShows, sentColours), "",
                                  "exact one-pass encoder",
                                  Check(anchor.size(), anchor, DecodeSixel, SixelShows, sentColours), 1.01));
    }
    return rows;
}

}  // namespace duvo::bench
