// The graphics frame as pixels: scaling, the kitty PNG and its transmission,
// sixel, and what the picture sends when.

#include <sixel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/base64.h"
#include "platform/pc_palette.h"
#include "platform/terminal/pixels/frame_scaling.h"
#include "platform/terminal/pixels/graphics_output.h"
#include "platform/terminal/pixels/kitty_graphics.h"
#include "platform/terminal/pixels/kitty_png.h"
#include "platform/terminal/pixels/sixel_graphics.h"
#include "platform/terminal/pixels/title_picture.h"
#include "tests/support/png_reader.h"
#include "tests/support/screen_frames.h"

namespace duvo {
namespace {

// Every colour in every position: no two neighbours alike across or down,
// and colours in both nibbles of a byte (a 4-bit packing mistake shows).
PcDisplay ColourfulFrame() {
    PcDisplay display;
    display.mode = DisplayMode::Graphics;
    // A step to the right adds 7, or 8 where x / 17 goes up, and a step down adds 3. Neither is a
    // multiple of 16, so neighbours always differ: in row 0, x = 16 gives 112 % 16 = 0 and x = 17
    // gives 120 % 16 = 8.
    for (int y = 0; y < kFrameHeight_px; ++y)
        for (int x = 0; x < kFrameWidth_px; ++x)
            display.Pixel(x, y) = static_cast<std::uint8_t>((x * 7 + y * 3 + x / 17) % 16);
    return display;
}

// Noise in all 16 colours (a fixed seed): nothing compresses it, so each
// row keeps the filter of least entropy, Paeth's among them, and its
// predictor meets every case of its choice between left, up and up-left,
// the ties included. (The screens, flat colours, never use it.)
PcDisplay NoiseFrame() {
    PcDisplay display;
    display.mode = DisplayMode::Graphics;
    std::mt19937 random(12345);  // the same numbers on every machine
    for (std::uint8_t& pixel : display.frame) pixel = static_cast<std::uint8_t>(random() >> 28);
    return display;
}

// The frame pixel that picture pixel (x, y) must show at this size.
std::uint8_t ExpectedPixel(const PcDisplay& display, int x, int y, int width_px, int height_px) {
    // Division rounds down, so the last picture pixel stays inside the frame: at width 720, x =
    // 719 gives 639. Pixels 0 and 1 both give frame column 0, as 640 / 720 is below 1. The PNG and
    // sixel tests use this same rule for their expected colours.
    return display.Pixel(x * kFrameWidth_px / width_px, y * kFrameHeight_px / height_px);
}

TEST(FrameScaling, WholeAndUnevenFactorsPickTheNearestFramePixel) {
    const PcDisplay display = ColourfulFrame();
    // The first three sizes scale by whole numbers, up to 2 across and 3 down. The last two do
    // not: 720x450 is 1.125 by 2.25 and 800x475 is 1.25 by 2.375, so some frame pixels are
    // repeated more often than others.
    for (const auto& [width_px, height_px] : {std::pair{640, 200}, {640, 400}, {1280, 600}, {720, 450}, {800, 475}}) {
        const IndexedImage image = ScaleFrame(display, width_px, height_px);
        ASSERT_EQ(image.pixels.size(), std::size_t(width_px) * std::size_t(height_px));
        // Counting the mismatches gives one failure per size instead of one for each of up to
        // 768000 pixels.
        int wrong = 0;
        for (int y = 0; y < height_px; ++y)
            for (int x = 0; x < width_px; ++x)
                wrong += image.Pixel(x, y) != ExpectedPixel(display, x, y, width_px, height_px);
        EXPECT_EQ(wrong, 0) << width_px << "x" << height_px;
    }
    // 8x16 cells: each frame pixel is exactly one column and two rows.
    const IndexedImage doubled = ScaleFrame(display, 640, 400);
    // Rows 6 and 7 both come from frame row 3, since 6 * 200 / 400 is 3 and 7 * 200 / 400 rounds
    // down to 3.
    EXPECT_EQ(doubled.Pixel(5, 6), display.Pixel(5, 3));
    EXPECT_EQ(doubled.Pixel(5, 7), display.Pixel(5, 3));
}

TEST(FrameScaling, AFrameHasOnlyItsOwnRuns) {
    PcDisplay outOfRange;  // a byte no PC colour has
    std::fill_n(outOfRange.frame.begin() + 1000, 700, std::uint8_t{200});
    const PcDisplay frames[] = {ColourfulFrame(), NoiseFrame(), test::TitleFrames("\n")[0], PcDisplay{}, outOfRange};
    for (const PcDisplay& display : frames) {
        const std::string runs = FrameRuns(display.frame);
        EXPECT_TRUE(FrameHasRuns(display.frame, runs));
        for (const std::size_t at : {std::size_t{0}, std::size_t{300}, display.frame.size() - 1}) {
            PcDisplay changed = display;
            changed.frame[at] ^= 1;
            EXPECT_FALSE(FrameHasRuns(changed.frame, runs)) << "pixel " << at;
        }
        EXPECT_FALSE(FrameHasRuns(display.frame, runs.substr(0, runs.size() - 2))) << "a run short";
        EXPECT_FALSE(FrameHasRuns(display.frame, runs + runs.substr(0, 2))) << "a run over";
    }
    // The same pixels in other runs (a run cut short) are not the frame's.
    const PcDisplay black;
    std::string split = FrameRuns(black.frame);
    split.replace(0, 2, std::string{'\x00', '\x00', '\xfe', '\x00'});  // 256 as 1 + 255: the same pixels
    EXPECT_FALSE(FrameHasRuns(black.frame, split));
}

std::optional<test::IndexedPng> DecodePng(const std::vector<std::uint8_t>& bytes) {
    const auto path = std::filesystem::temp_directory_path() / ("duvo_kitty_" + std::to_string(getpid()) + ".png");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    auto png = test::ReadIndexedPng(path);
    std::filesystem::remove(path);
    return png;
}

// A frame of the first `colours` PC colours, in stripes and a diagonal, so
// that rows differ and every filter choice has something to do.
PcDisplay FrameOfColours(int colours) {
    PcDisplay display;
    display.mode = DisplayMode::Graphics;
    // Stripes are 5 pixels wide, and the pixel where x equals y takes the next colour, wrapping
    // round: with 3 colours, (5, 5) gives (1 + 1) % 3 = 2. With 1 colour the remainder is 0
    // everywhere, which makes a plain frame. The count must be at least 1, as it is the divisor.
    for (int y = 0; y < kFrameHeight_px; ++y)
        for (int x = 0; x < kFrameWidth_px; ++x)
            display.Pixel(x, y) = static_cast<std::uint8_t>((x / 5 + (x == y ? 1 : 0)) % colours);
    return display;
}

TEST(KittyPng, DecodesBackToTheExactFrameInTheFewestBitsForItsColours) {
    struct Case {
        PcDisplay display;
        int width_px, height_px;
        int depth;
    };
    const Case cases[] = {
        {ColourfulFrame(), 640, 200, 4}, {ColourfulFrame(), 720, 450, 4}, {FrameOfColours(1), 640, 200, 1},
        {FrameOfColours(2), 640, 200, 1}, {FrameOfColours(3), 640, 200, 2}, {FrameOfColours(5), 640, 200, 4},
        {FrameOfColours(3), 13, 3, 2},  // rows that end inside a byte
        {NoiseFrame(), 640, 200, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width_px) + "x" + std::to_string(c.height_px) + " at " + std::to_string(c.depth));
        const std::vector<std::uint8_t> bytes =
            EncodeIndexedPng(ScaleFrame(c.display, c.width_px, c.height_px), kPcPalette);
        ASSERT_GT(bytes.size(), 26u);
        EXPECT_EQ(bytes[24], c.depth) << "bit depth";
        EXPECT_EQ(bytes[25], 3) << "colour type: palette";
        const auto png = DecodePng(bytes);
        ASSERT_TRUE(png.has_value());
        ASSERT_EQ(png->width_px, c.width_px);
        ASSERT_EQ(png->height_px, c.height_px);
        int wrong = 0;
        for (int y = 0; y < c.height_px; ++y) {
            for (int x = 0; x < c.width_px; ++x) {
                wrong += png->palette[png->Index(x, y)] !=
                         kPcPalette[ExpectedPixel(c.display, x, y, c.width_px, c.height_px)];
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(KittyGraphics, Base64OfEveryTailLength) {
    auto encode = [](std::string_view text) {
        // The cast views the characters as unsigned bytes without copying them; the span is used
        // only during the call, while the text is alive.
        return Base64(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    };
    // Three bytes become four characters. One byte left over gives two characters and "==", two
    // give three characters and "=", and empty input gives no padding at all.
    EXPECT_EQ(encode(""), "");
    EXPECT_EQ(encode("f"), "Zg==");
    EXPECT_EQ(encode("fo"), "Zm8=");
    EXPECT_EQ(encode("foo"), "Zm9v");
    EXPECT_EQ(encode("foob"), "Zm9vYg==");
    // Bytes from 0x80 up would go wrong if they were handled as signed, and the zero must not end
    // the data. FF FE 00 splits into the 6-bit values 63, 63, 56 and 0, which are "//4A"; the lone
    // 80 gives 32 and 0, which are "gA".
    const std::uint8_t high[] = {0xFF, 0xFE, 0x00, 0x80};
    EXPECT_EQ(Base64(high), "//4AgA==");
}

// The chunks of a transmission: the keys of each and its data.
struct Chunk {
    std::string keys;
    std::string data;
};

// Splits a run of kitty commands, each made of ESC _ G, the keys, an optional semicolon with data,
// and ESC \. Parsing stops at the first piece that does not fit, and what was read so far is
// returned, so callers also check the chunks they get.
std::vector<Chunk> Chunks(std::string_view bytes) {
    std::vector<Chunk> chunks;
    while (!bytes.empty()) {
        EXPECT_TRUE(bytes.starts_with("\x1b_G")) << "chunk " << chunks.size();
        const std::size_t end = bytes.find("\x1b\\");
        // EXPECT_TRUE records a failure but carries on, so the start is tested again here. Without
        // this exit a malformed rest would be cut at wrong offsets.
        if (!bytes.starts_with("\x1b_G") || end == std::string_view::npos) break;
        // Skips the three bytes ESC _ G; the length leaves out the terminator.
        const std::string_view body = bytes.substr(3, end - 3);
        const std::size_t semicolon = body.find(';');
        // Without a semicolon the position is npos, so the first substr takes the whole body as
        // keys and the data is set to empty. A delete command, for example, has keys alone.
        chunks.push_back({std::string(body.substr(0, semicolon)),
                          semicolon == std::string_view::npos ? "" : std::string(body.substr(semicolon + 1))});
        // Drops the chunk together with the two bytes of ESC \, so the next one starts at the
        // front.
        bytes.remove_prefix(end + 2);
    }
    return chunks;
}

TEST(KittyGraphics, ImageGoesInChunksOfAtMost4096WithItsKeysFirst) {
    // 3 * 4096 bytes of data are 4 * 4096 base64 characters: exactly four
    // full chunks; one byte more needs a fifth.
    for (const std::size_t size : {std::size_t(10), std::size_t(3 * 4096), std::size_t(3 * 4096 + 1)}) {
        std::vector<std::uint8_t> png(size);
        for (std::size_t i = 0; i < size; ++i) png[i] = static_cast<std::uint8_t>(i * 31 + 7);
        const std::vector<Chunk> chunks = Chunks(KittyPlaceImage(png, 80, 25));
        ASSERT_FALSE(chunks.empty());
        // Adding 4095 rounds the division up. 12288 bytes make 16384 characters, hence 4 chunks;
        // 12289 bytes make 16388 characters, hence 5, the last holding 4 characters.
        EXPECT_EQ(chunks.size(), (Base64(png).size() + 4095) / 4096) << size;
        std::string data;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            const bool last = i + 1 == chunks.size();
            // m=1 announces that more chunks follow and m=0 closes the image; an image that fits
            // in one chunk carries m=0 beside its other keys.
            const std::string more = last ? "m=0" : "m=1";
            if (i == 0) {
                EXPECT_EQ(chunks[i].keys, "a=T,f=100,i=1146505298,p=1,c=80,r=25,C=1,q=2," + more);
            } else {
                EXPECT_EQ(chunks[i].keys, more) << "later chunks carry only m";
            }
            EXPECT_LE(chunks[i].data.size(), 4096u);
            // Short chunks are allowed just at the end. As 4096 is a multiple of 4, the cuts never
            // split a base64 group.
            if (!last) {
                EXPECT_EQ(chunks[i].data.size(), 4096u);
            }
            data += chunks[i].data;
        }
        EXPECT_EQ(data, Base64(png)) << size;
    }
    // The deletion has to name the same i as the placement above, or the picture would stay on the
    // screen.
    EXPECT_EQ(KittyDeleteImage(), "\x1b_Ga=d,d=I,i=1146505298,q=2\x1b\\");
}

struct DecodedSixel {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint8_t> pixels;   // palette indices
    std::vector<std::uint8_t> palette;  // RGB triples
};

DecodedSixel DecodeSixel(const std::string& sixel) {
    DecodedSixel decoded;
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    int colours = 0;
    // The decoder takes a pointer to non-const bytes, so it is given a copy of the string.
    std::vector<unsigned char> bytes(sixel.begin(), sixel.end());
    const SIXELSTATUS status = sixel_decode_raw(bytes.data(), static_cast<int>(bytes.size()), &pixels,
                                                &decoded.width_px, &decoded.height_px, &palette, &colours, nullptr);
    EXPECT_TRUE(SIXEL_SUCCEEDED(status));
    // The expectation above does not stop the function, so this keeps a failed decode from being
    // copied out of buffers that may not exist.
    if (SIXEL_SUCCEEDED(status)) {
        decoded.pixels.assign(pixels, pixels + decoded.width_px * decoded.height_px);
        decoded.palette.assign(palette, palette + 3 * colours);
    }
    // The decoder allocates both buffers and leaves them to the caller. They start as null, which
    // free accepts, so this also holds when decoding set neither.
    std::free(pixels);
    std::free(palette);
    return decoded;
}

// Sixel colours are percentages, so 0xAA comes back as 171: within 3.
bool NearlyEqual(const Rgb& want, const std::uint8_t* got) {
    // The bytes are promoted to int before the subtraction, so a negative difference does not wrap
    // round. For 0xAA, which is 170, the nearest percentage is 67, and 67 % of 255 is 170.85,
    // giving the 171.
    return std::abs(want.red - got[0]) <= 3 && std::abs(want.green - got[1]) <= 3 && std::abs(want.blue - got[2]) <= 3;
}

TEST(SixelGraphics, DecodesBackToTheExactFrame) {
    struct Case {
        PcDisplay display;
        int width_px, height_px;
    };
    // Uneven band counts (200 and 475 rows end in part-bands), a band of one
    // colour, runs of every length, six colours in a column (noise), and
    // the screens themselves, whose bands mix painting over a ground with
    // colours switched within a pass.
    const Case cases[] = {{ColourfulFrame(), 640, 200},
                          {ColourfulFrame(), 640, 384},
                          {ColourfulFrame(), 800, 475},
                          {FrameOfColours(1), 640, 200},
                          {FrameOfColours(3), 640, 400},
                          {FrameOfColours(16), 9, 7},
                          {NoiseFrame(), 640, 200},
                          {test::TitleFrames("\n")[0], 640, 400},
                          {test::ChartFrames("\n", test::ChartTable(test::DemoActivities()))[0], 640, 400}};
    for (const auto& [display, width_px, height_px] : cases) {
        const std::string sixel = EncodeSixel(ScaleFrame(display, width_px, height_px));
        ASSERT_TRUE(sixel.starts_with("\x1bP")) << "DCS";
        ASSERT_TRUE(sixel.ends_with("\x1b\\")) << "ST";
        const DecodedSixel decoded = DecodeSixel(sixel);
        ASSERT_EQ(decoded.width_px, width_px);
        ASSERT_EQ(decoded.height_px, height_px);
        int wrong = 0;
        for (int y = 0; y < height_px; ++y) {
            for (int x = 0; x < width_px; ++x) {
                const std::size_t index = decoded.pixels[std::size_t(y) * std::size_t(width_px) + std::size_t(x)];
                wrong += !NearlyEqual(kPcPalette[ExpectedPixel(display, x, y, width_px, height_px)],
                                      &decoded.palette[3 * index]);
            }
        }
        EXPECT_EQ(wrong, 0) << width_px << "x" << height_px;
    }
}

TEST(PixelPicture, SendsAFrameOnceAndAgainOnlyWhenItOrTheCellSizeChanges) {
    for (const GraphicsMethod method : {GraphicsMethod::Kitty, GraphicsMethod::Sixel}) {
        SCOPED_TRACE(method == GraphicsMethod::Kitty ? "kitty" : "sixel");
        PixelPicture picture(method);
        PcDisplay display = ColourfulFrame();
        const CellSize cell{8, 16};
        const std::string first = picture.Show(display, cell);
        ASSERT_FALSE(first.empty());
        // The cursor and colours are kept round the image.
        EXPECT_TRUE(
            first.starts_with("\x1b"
                              "7"))
            << first.substr(0, 10);
        EXPECT_TRUE(
            first.ends_with("\x1b"
                            "8"));
        EXPECT_EQ(picture.Show(display, cell), "") << "the same frame again";

        // Flipping the lowest bit always gives another colour and stays within 0 to 15.
        display.Pixel(3, 199) ^= 1;  // one echoed pixel
        EXPECT_NE(picture.Show(display, cell), "");
        // The frame is the one just sent, so the cell size alone has to trigger this. It holds for
        // kitty too, although its image data does not depend on the cells.
        EXPECT_NE(picture.Show(display, CellSize{9, 18}), "") << "the font changed";
        // Invalidate makes the picture forget what is on the screen; without it, this same frame
        // and cell size would give an empty string.
        picture.Invalidate();
        EXPECT_NE(picture.Show(display, CellSize{9, 18}), "") << "the screen was cleared";
    }
}

TEST(PixelPicture, KittyPlacesAtHomeOverTheTextScreenAndDeletesItsImage) {
    PixelPicture picture(GraphicsMethod::Kitty);
    EXPECT_EQ(picture.Remove(), "") << "nothing shown, nothing to delete";
    const std::string shown = picture.Show(ColourfulFrame(), CellSize{9, 18});
    EXPECT_TRUE(
        shown.starts_with("\x1b"
                          "7\x1b[H\x1b_Ga=T,f=100,"));
    EXPECT_EQ(picture.Remove(), KittyDeleteImage());
    // The first Remove also clears the record of a shown image, so the image is deleted once.
    EXPECT_EQ(picture.Remove(), "");
    // Whatever the cells, the frame goes at its own size for the terminal to
    // scale into 80 x rows cells.
    const std::string framePng = Base64(EncodeIndexedPng(ScaleFrame(ColourfulFrame(), 640, 200), kPcPalette));
    struct Case {
        std::optional<CellSize> cell;
        int rows;
        std::string keys;
    };
    const Case cases[] = {{std::nullopt, 25, "c=80,r=25"}, {CellSize{8, 16}, 25, "c=80,r=25"},
                          {CellSize{8, 16}, 24, "c=80,r=24"}, {CellSize{10, 20}, 24, "c=80,r=24"}};
    for (const Case& c : cases) {
        // A new picture for each case keeps the result from depending on what an earlier case had
        // shown.
        PixelPicture fresh(GraphicsMethod::Kitty);
        const std::string shown = fresh.Show(ColourfulFrame(), c.cell, c.rows);
        // Cuts off the wrapping that Chunks does not parse: ESC 7 and ESC [ H are 5 bytes in
        // front, ESC 8 is 2 at the end, so the length is the size less 7.
        const std::vector<Chunk> chunks = Chunks(std::string_view(shown).substr(5, shown.size() - 7));
        ASSERT_FALSE(chunks.empty());
        EXPECT_NE(chunks[0].keys.find(c.keys), std::string::npos) << chunks[0].keys;
        std::string data;
        for (const Chunk& chunk : chunks) data += chunk.data;
        // The data is the same 640x200 PNG in all the cases, even with no cell size; just the c
        // and r keys tell the terminal how large to show it.
        EXPECT_EQ(data, framePng) << c.keys;
    }
}

TEST(PixelPicture, AFrameShownBeforeComesBackAsItsOwnPicture) {
    // The encodings of frames seen before are kept; each must stay its own.
    for (const GraphicsMethod method : {GraphicsMethod::Kitty, GraphicsMethod::Sixel}) {
        SCOPED_TRACE(method == GraphicsMethod::Kitty ? "kitty" : "sixel");
        PixelPicture picture(method);
        const CellSize cell{8, 16};
        std::vector<std::string> first;
        for (int colours = 1; colours <= 6; ++colours) first.push_back(picture.Show(FrameOfColours(colours), cell));
        // Going backwards starts with the frame shown last, then reaches ones with more and more
        // frames shown since. A mix-up between kept encodings would return another frame's string.
        for (int colours = 6; colours >= 1; --colours) {
            // Needed because a frame that is still on the screen gives an empty string, as frame 6
            // would on the first pass.
            picture.Invalidate();
            EXPECT_EQ(picture.Show(FrameOfColours(colours), cell), first[std::size_t(colours - 1)]) << colours;
        }
        picture.Invalidate();
        // The frame and cell size match the second string kept above, and just the row count
        // differs, so a kept encoding may not be chosen by the frame alone.
        EXPECT_NE(picture.Show(FrameOfColours(2), cell, 24), first[1]) << "fitted into 24 rows";
    }
}

// The title's PNG, made at build time, is the title as drawn now, and it is
// what a kitty terminal gets for it.
TEST(PixelPicture, TheTitleUnderKittyIsItsPictureMadeAtBuildTime) {
    const PcDisplay title = test::TitleFrames("typed\n")[0];
    const PrebuiltPicture built = TitlePicture();
    EXPECT_EQ(built.frameRuns, FrameRuns(title.frame)) << "the title's frame changed since the build";
    const std::vector<std::uint8_t> png(built.png.begin(), built.png.end());
    const auto decoded = DecodePng(png);
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->width_px, 640);
    ASSERT_EQ(decoded->height_px, 200);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) wrong += decoded->palette[decoded->Index(x, y)] != kPcPalette[title.Pixel(x, y)];
    EXPECT_EQ(wrong, 0);
    EXPECT_LT(png.size(), EncodeIndexedPng(ScaleFrame(title, 640, 200), kPcPalette).size()) << "smaller than zlib's";

    PixelPicture picture(GraphicsMethod::Kitty);
    EXPECT_TRUE(picture.Show(title, CellSize{8, 16}).find(Base64(png)) != std::string::npos);
    // Any other frame is encoded as it comes.
    PcDisplay changed = title;
    changed.Pixel(0, 0) = 15;
    picture.Invalidate();
    EXPECT_TRUE(picture.Show(changed, CellSize{8, 16}).find(Base64(png)) == std::string::npos);
}

TEST(PixelPicture, SixelDrawsInDisplayModeAndNeedsTheCellSize) {
    PixelPicture picture(GraphicsMethod::Sixel);
    // Cells of 8x8 give 640x200, the frame's own size.
    const std::string shown = picture.Show(ColourfulFrame(), CellSize{8, 8});
    EXPECT_TRUE(
        shown.starts_with("\x1b"
                          "7\x1b[H\x1b[?80h\x1bP"));
    EXPECT_TRUE(
        shown.ends_with("\x1b\\\x1b[?80l\x1b"
                        "8"));
    EXPECT_EQ(picture.Remove(), "") << "the text screen's repaint clears a sixel image";

    // Fitted into 24 rows of 8x16 cells: 640x384 pixels.
    const std::string fitted = PixelPicture(GraphicsMethod::Sixel).Show(ColourfulFrame(), CellSize{8, 16}, 24);
    const std::size_t start = fitted.find("\x1bP");
    const std::size_t end = fitted.find("\x1b\\");
    ASSERT_NE(end, std::string::npos);
    // Just the part from ESC P through its terminator is decoded, as the cursor and mode sequences
    // round it are not sixel data. The + 2 takes in the two bytes of ESC \.
    const DecodedSixel decoded = DecodeSixel(fitted.substr(start, end + 2 - start));
    EXPECT_EQ(decoded.width_px, 640);
    EXPECT_EQ(decoded.height_px, 384);

    PixelPicture unsized(GraphicsMethod::Sixel);
    EXPECT_EQ(unsized.Show(ColourfulFrame(), std::nullopt), "") << "the mosaic stays alone";
    // A zero width would make a picture of 0 pixels, so it is treated like an unknown size.
    EXPECT_EQ(unsized.Show(ColourfulFrame(), CellSize{0, 16}), "");
    // 80 columns of 900 pixels would be 72000 pixels wide.
    EXPECT_EQ(unsized.Show(ColourfulFrame(), CellSize{900, 16}), "") << "a picture wider than believable";
    // A terminal's answer can report any size; one whose picture would not
    // even fit in an int is refused too.
    EXPECT_EQ(unsized.Show(ColourfulFrame(), CellSize{99999999, 16}), "");
    // Here the width is an ordinary 640 and the height is what overflows: 25 rows of 2147483647
    // pixels exceed an int, just as 80 columns of 99999999 do in the line before. Both directions
    // therefore need a check made before an int product is formed.
    EXPECT_EQ(unsized.Show(ColourfulFrame(), CellSize{8, 2147483647}), "");
}

TEST(PixelPicture, ForXtermTheSixelPictureIsAsTallAsTheBandsItDraws) {
    // xterm draws no band that starts below the top of the screen's last
    // row: on 80x25 of 6x13 cells the last band it draws starts at 312.
    struct Case {
        SixelBands bands;
        CellSize cell;
        int rows, terminalRows;
        int height_px;
    };
    const Case cases[] = {
        {SixelBands::All, {6, 13}, 25, 25, 325},          {SixelBands::AboveLastRow, {6, 13}, 25, 25, 318},
        {SixelBands::AboveLastRow, {8, 16}, 25, 25, 390}, {SixelBands::AboveLastRow, {8, 16}, 25, 26, 400},
        {SixelBands::AboveLastRow, {8, 16}, 23, 23, 354}, {SixelBands::AboveLastRow, {10, 18}, 25, 40, 450},
        {SixelBands::AboveLastRow, {6, 12}, 25, 25, 294},  // 288 is a band's top: exactly one band in the row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cell.height_px) + "-pixel rows, " + std::to_string(c.rows) + " of " +
                     std::to_string(c.terminalRows));
        const std::string shown = PixelPicture(GraphicsMethod::Sixel, c.bands)
                                      .Show(test::TitleFrames("\n")[0], c.cell, c.rows, c.terminalRows);
        const std::size_t start = shown.find("\x1bP");
        const std::size_t end = shown.find("\x1b\\");
        ASSERT_NE(end, std::string::npos);
        const DecodedSixel decoded = DecodeSixel(shown.substr(start, end + 2 - start));
        EXPECT_EQ(decoded.width_px, 80 * c.cell.width_px);
        EXPECT_EQ(decoded.height_px, c.height_px);
    }
}

TEST(SixelGraphics, TheScreensKeepTheirByteCounts) {
    // The encoder's figures, as the record screen's painter has its own: a
    // change that sends more (a band that no longer keeps black as its
    // ground, a run no longer repeated) shows here before it reaches a
    // slow link.
    struct Case {
        const char* name;
        PcDisplay display;
        int width_px, height_px;
        std::size_t bytes;
    };
    const PcDisplay title = test::TitleFrames("\n")[0];
    const PcDisplay chart = test::ChartFrames("\n", test::ChartTable(test::DemoActivities()))[0];
    const Case cases[] = {
        {"title, the frame's own size", title, 640, 200, 3995}, {"title, 8x16 cells", title, 640, 400, 6896},
        {"title, xterm's 6x13 cells", title, 480, 318, 5314},   {"chart, the frame's own size", chart, 640, 200, 8540},
        {"chart, 8x16 cells", chart, 640, 400, 15421},          {"chart, xterm's 6x13 cells", chart, 480, 318, 10467},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeSixel(ScaleFrame(c.display, c.width_px, c.height_px)).size(), c.bytes) << c.name;
}

}  // namespace
}  // namespace duvo
