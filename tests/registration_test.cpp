// Registering the built-in driver and font images: the checks that refuse a
// damaged image, the start-up sequence and its failure line, and the error
// messages.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/graphics/graphics_kernel.h"
#include "platform/headless/headless_front_end.h"
#include "platform/pc_platform.h"
#include "platform/program_halt.h"
#include "platform/host/snapshot.h"

namespace duvo {
namespace {

// Each test gets a new platform with no driver or font registered yet. The order of the members
// matters, as each one is built from the one above it.
struct Registration : ::testing::Test {
    HeadlessFrontEnd frontEnd;
    PcPlatform pc{frontEnd};
    GraphicsKernel& graphics = pc.graphics;
};

// Gives a test bytes of its own to damage, so the built-in image stays whole for the other tests.
std::vector<std::uint8_t> Copy(std::span<const std::uint8_t> image) { return {image.begin(), image.end()}; }

// Stores the low byte first: Put16(image, 4, 2) writes 02 00. Both offset and offset + 1 must lie
// inside the image, as neither is checked.
void Put16(std::vector<std::uint8_t>& image, std::size_t offset, std::uint16_t value) {
    image[offset] = static_cast<std::uint8_t>(value);
    image[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// `apply` is a plain function pointer, so a lambda given for it can't capture anything and works
// on the image alone. It may change the length or replace the image altogether.
struct Damage {
    const char* name;
    void (*apply)(std::vector<std::uint8_t>& image);
};

// Offsets as the image layout documents them.
const Damage kCommonDamage[] = {
    {"empty", [](auto& image) { image.clear(); }},
    {"magic", [](auto& image) { image[0] = 'X'; }},
    {"version", [](auto& image) { Put16(image, 4, 2); }},
    {"header size", [](auto& image) { Put16(image, 6, 40); }},
    {"image size field", [](auto& image) { image[8] ^= 1; }},
    {"one byte short", [](auto& image) { image.pop_back(); }},
    {"one byte more", [](auto& image) { image.push_back(0); }},
};

// The other tests pick images by their place in this list: 0 is the driver, 1 Gothic, 3 Small and
// 4 Triplex. A new order has to be carried over to them as well.
TEST_F(Registration, TheBuiltInImagesRegisterInOrderWithTheirNumbers) {
    const auto resources = BuiltInGraphicsResources();
    const std::pair<const char*, int> expected[] = {
        {"EGA/VGA", kEgaDriver}, {"Gothic", 4}, {"SansSerif", 3}, {"Small", 2}, {"Triplex", 1}};
    // Stops the test here on a mismatch, since the loop below uses the same index for both lists.
    ASSERT_EQ(resources.size(), std::size(expected));
    for (std::size_t i = 0; i < resources.size(); ++i) {
        EXPECT_EQ(resources[i].displayName, expected[i].first);
        const int result = resources[i].kind == GraphicsResource::Kind::Driver
                               ? graphics.RegisterGraphDriver(resources[i].image)
                               : graphics.RegisterGraphFont(resources[i].image);
        EXPECT_EQ(result, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(graphics.GraphResult(), kGraphicsOk);
}

// The good driver is registered first, and none of the refused images may push it out. InitGraph
// at the end proves that it still works.
TEST_F(Registration, ADamagedDriverImageIsRefusedAndTheGoodOneStays) {
    ASSERT_EQ(graphics.RegisterGraphDriver(BuiltInGraphicsResources()[0].image), kEgaDriver);
    std::vector<Damage> damages(std::begin(kCommonDamage), std::end(kCommonDamage));
    damages.push_back({"no modes", [](auto& image) { Put16(image, 14, 0); }});
    damages.push_back({"a mode the display cannot show", [](auto& image) { Put16(image, 18, 320); }});
    // This image is sound in itself but of the wrong type, so a check that only looks for damage
    // would let it through.
    damages.push_back({"a font image", [](auto& image) { image = Copy(BuiltInGraphicsResources()[4].image); }});
    for (const auto& [name, apply] : damages) {
        // Each pass starts from a whole image. Otherwise the damages would pile up and a refusal
        // could be due to an earlier one.
        auto image = Copy(BuiltInGraphicsResources()[0].image);
        apply(image);
        EXPECT_EQ(graphics.RegisterGraphDriver(image), kGraphicsInvalidDriver) << name;
        EXPECT_EQ(graphics.GraphResult(), kGraphicsInvalidDriver) << name;
        // Reading the result also clears it, so the second read gives no error. That is why the
        // next pass can't mistake this failure for its own.
        EXPECT_EQ(graphics.GraphResult(), kGraphicsOk) << name;
    }
    // InitGraph takes the driver and mode as variables, not as constants, so each caller here
    // declares a pair of its own.
    int driver = kEgaDriver, mode = kEgaLowMode;
    graphics.InitGraph(driver, mode, "");
    EXPECT_EQ(graphics.GraphResult(), kGraphicsOk);
}

TEST_F(Registration, ADamagedFontImageIsRefused) {
    std::vector<Damage> damages(std::begin(kCommonDamage), std::end(kCommonDamage));
    // The built-in fonts have the numbers 1 to 4, so 0 and 5 are the nearest wrong numbers on
    // either side.
    damages.push_back({"font number 0", [](auto& image) { Put16(image, 12, 0); }});
    damages.push_back({"font number 5", [](auto& image) { Put16(image, 12, 5); }});
    damages.push_back({"too many characters", [](auto& image) { Put16(image, 16, 250); }});
    damages.push_back({"no cap height", [](auto& image) { Put16(image, 18, 0); }});
    damages.push_back({"a glyph past the points", [](auto& image) { Put16(image, 24, 0xFFFF); }});
    damages.push_back({"the driver image", [](auto& image) { image = Copy(BuiltInGraphicsResources()[0].image); }});
    for (const auto& [name, apply] : damages) {
        auto image = Copy(BuiltInGraphicsResources()[4].image);
        apply(image);
        EXPECT_EQ(graphics.RegisterGraphFont(image), kGraphicsInvalidFont) << name;
        EXPECT_EQ(graphics.GraphResult(), kGraphicsInvalidFont) << name;
    }
}

// The run is tried with the first resource damaged and with one further down. For Small the
// driver, Gothic and SansSerif come before it in the list, and the screen must still show the one
// failure line.
TEST_F(Registration, AFailureAtStartUpNamesTheResourceAndStopsWithExitCode1) {
    struct Case {
        std::size_t damaged;
        const char* line;
    };
    for (const auto& [damaged, line] : {Case{0, "EGA/VGA: Invalid device driver file ()"},
                                        Case{3, "Small: Invalid font file ()"}}) {
        // These hide the fixture's members of the same names, so each case starts with a blank
        // screen and an empty registry.
        HeadlessFrontEnd frontEnd;
        PcPlatform pc{frontEnd};
        std::vector<GraphicsResource> resources(BuiltInGraphicsResources().begin(), BuiltInGraphicsResources().end());
        auto image = Copy(resources[damaged].image);
        // Flipping all the bits changes the byte whatever it was, so the image can't pass by
        // chance.
        image[0] ^= 0xFF;
        resources[damaged].image = image;
        // Stays -1 if nothing is thrown, so a start-up that wrongly carries on fails the exit code
        // check below.
        int exitCode = -1;
        try {
            RegisterGraphicsResources(pc.graphics, pc.console, resources);
        } catch (const ProgramHalt& halt) {
            exitCode = halt.exitCode;
            // The message goes to the screen, so the halt itself has nothing more to report.
            EXPECT_TRUE(halt.report.empty());
        }
        EXPECT_EQ(exitCode, 1) << line;
        ASSERT_FALSE(frontEnd.Frames().empty()) << line;
        const auto rows = TextRows(frontEnd.Frames().back());
        // The whole row is compared, padded to 80 columns: a line of 30 characters must be
        // followed by 50 blanks. The cursor on row 1 shows that the line was ended.
        EXPECT_EQ(rows[0], std::string(line) + std::string(80 - std::strlen(line), ' '));
        EXPECT_EQ(frontEnd.Frames().back().cursorRow, 1);
    }
}

// Every graphics result: the call that sets it (none for the codes only a
// library that loads files or runs out of memory gives), what GraphResult
// then says, and its message. The messages about a file name it in
// brackets, empty as every image is inside the program; no other message
// has brackets.
TEST(GraphicsResults, EveryCodeItsCauseAndItsMessage) {
    using Cause = std::function<void(PcPlatform&)>;
    // Reads the result once at the end, which clears it, so a cause that goes on from here is
    // judged by its own call. ASSERT_EQ works only in a function that returns void, and on failure
    // it leaves just this lambda.
    const auto graphicsOn = [](PcPlatform& pc) {
        RegisterGraphicsResources(pc.graphics, pc.console);
        int driver = kEgaDriver, mode = kEgaLowMode;
        pc.graphics.InitGraph(driver, mode, "");
        ASSERT_EQ(pc.graphics.GraphResult(), kGraphicsOk);
    };
    // Builds a cause from its arguments. They are captured by value because the returned lambda is
    // run long after this call has ended. With `registered` false no driver is known, which is how
    // the "not found" case comes about.
    const auto initGraph = [](int driver, int mode, bool registered) {
        return [=](PcPlatform& pc) {
            if (registered) RegisterGraphicsResources(pc.graphics, pc.console);
            // Captured values are constant inside the lambda, so InitGraph gets copies that it may
            // change.
            int driverSelection = driver, modeSelection = mode;
            pc.graphics.InitGraph(driverSelection, modeSelection, "");
        };
    };
    struct Case {
        int code;
        const char* message;
        Cause cause;
    };
    const Case cases[] = {
        {kGraphicsOk, "No error", graphicsOn},
        {kGraphicsNotInitialized, "Graphics not initialized (use InitGraph)", nullptr},
        {kGraphicsNotDetected, "Graphics hardware not detected", initGraph(9, kEgaLowMode, true)},
        {kGraphicsDriverNotFound, "Device driver file not found ()", initGraph(kEgaDriver, kEgaLowMode, false)},
        {kGraphicsInvalidDriver, "Invalid device driver file ()",
         [](PcPlatform& pc) { pc.graphics.RegisterGraphDriver(BuiltInGraphicsResources()[1].image); }},
        {-5, "Not enough memory to load driver", nullptr},
        {-6, "Out of memory in scan fill", nullptr},
        {-7, "Out of memory in flood fill", nullptr},
        {kGraphicsFontNotFound, "Font file not found ()",
         [](PcPlatform& pc) {
             // Only the driver is registered here, so Triplex is a proper font number with no font
             // behind it. That gives "not found", whereas the number 5 further down gives "invalid
             // font number".
             pc.graphics.RegisterGraphDriver(BuiltInGraphicsResources()[0].image);
             int driver = kEgaDriver, mode = kEgaLowMode;
             pc.graphics.InitGraph(driver, mode, "");
             pc.graphics.SetTextStyle(FontNumber::Triplex, kHorizontalText, 1);
         }},
        {-9, "Not enough memory to load font", nullptr},
        {kGraphicsInvalidMode, "Invalid graphics mode for selected driver", initGraph(kEgaDriver, 1, true)},
        {kGraphicsError, "Graphics error",
         [&](PcPlatform& pc) {
             graphicsOn(pc);
             pc.graphics.SetFillStyle(static_cast<FillPattern>(5), 4);
         }},
        {-12, "Graphics I/O error", nullptr},
        {kGraphicsInvalidFont, "Invalid font file ()",
         [](PcPlatform& pc) { pc.graphics.RegisterGraphFont(BuiltInGraphicsResources()[0].image); }},
        {kGraphicsInvalidFontNumber, "Invalid font number",
         [&](PcPlatform& pc) {
             graphicsOn(pc);
             pc.graphics.SetTextStyle(static_cast<FontNumber>(5), kHorizontalText, 1);
         }},
        {-15, "Graphics error (-15)", nullptr},
        {-99, "Graphics error (-99)", nullptr},
        {1, "Graphics error (1)", nullptr},
    };
    // The message is asked for by code on a new platform, before any cause has run, so it does not
    // depend on the last error. Codes without a text of their own, such as -15 or 1, are named by
    // number.
    for (const Case& c : cases) {
        HeadlessFrontEnd frontEnd;
        PcPlatform pc{frontEnd};
        EXPECT_EQ(pc.graphics.GraphErrorMsg(c.code), c.message) << c.code;
        // An entry with nullptr makes an empty std::function, so just its message is checked.
        if (!c.cause) continue;
        c.cause(pc);
        EXPECT_EQ(pc.graphics.GraphResult(), c.code) << c.message;
        EXPECT_EQ(pc.graphics.GraphResult(), kGraphicsOk) << c.message;
    }
}

// A pattern the kernel does not know is refused, and the fill style stays.
TEST(GraphicsResults, AnUnknownFillPatternKeepsTheFillStyle) {
    HeadlessFrontEnd frontEnd;
    PcPlatform pc{frontEnd};
    RegisterGraphicsResources(pc.graphics, pc.console);
    int driver = kEgaDriver, mode = kEgaLowMode;
    pc.graphics.InitGraph(driver, mode, "");
    // The style that must last: solid in colour 4. The refused calls below ask for colour 2, so a
    // call that took over the colour but not the pattern would be noticed too.
    pc.graphics.SetFillStyle(FillPattern::Solid, 4);
    for (const int pattern : {2, 8, 10, 12, -1}) {
        pc.graphics.SetFillStyle(static_cast<FillPattern>(pattern), 2);
        EXPECT_EQ(pc.graphics.GraphResult(), kGraphicsError) << pattern;
    }
    pc.graphics.SetColor(15);
    pc.graphics.Bar3D(10, 10, 20, 20, 0, Bar3DTop::Omitted);
    // The point lies inside the box from 10 to 20, away from its outline in colour 15, so it shows
    // the fill.
    EXPECT_EQ(pc.display.Pixel(15, 15), 4);
}

}  // namespace
}  // namespace duvo
