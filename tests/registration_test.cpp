// Registering the built-in driver and font images: the checks that refuse a
// damaged image, the start-up sequence and its failure line, and the error
// messages.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/graphics/graphics_kernel.h"
#include "platform/headless/headless_front_end.h"
#include "platform/pc_platform.h"
#include "platform/program_halt.h"
#include "platform/host/snapshot.h"

namespace duvo {
namespace {

struct Registration : ::testing::Test {
    HeadlessFrontEnd frontEnd;
    PcPlatform pc{frontEnd};
    GraphicsKernel& graphics = pc.graphics;
};

std::vector<std::uint8_t> Copy(std::span<const std::uint8_t> image) { return {image.begin(), image.end()}; }

void Put16(std::vector<std::uint8_t>& image, std::size_t offset, std::uint16_t value) {
    image[offset] = static_cast<std::uint8_t>(value);
    image[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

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

TEST_F(Registration, TheBuiltInImagesRegisterInOrderWithTheirNumbers) {
    const auto resources = BuiltInGraphicsResources();
    const std::pair<const char*, int> expected[] = {
        {"EGA/VGA", kEgaDriver}, {"Gothic", 4}, {"SansSerif", 3}, {"Small", 2}, {"Triplex", 1}};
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

TEST_F(Registration, ADamagedDriverImageIsRefusedAndTheGoodOneStays) {
    ASSERT_EQ(graphics.RegisterGraphDriver(BuiltInGraphicsResources()[0].image), kEgaDriver);
    std::vector<Damage> damages(std::begin(kCommonDamage), std::end(kCommonDamage));
    damages.push_back({"no modes", [](auto& image) { Put16(image, 14, 0); }});
    damages.push_back({"a mode the display cannot show", [](auto& image) { Put16(image, 18, 320); }});
    damages.push_back({"a font image", [](auto& image) { image = Copy(BuiltInGraphicsResources()[4].image); }});
    for (const auto& [name, apply] : damages) {
        auto image = Copy(BuiltInGraphicsResources()[0].image);
        apply(image);
        EXPECT_EQ(graphics.RegisterGraphDriver(image), kGraphicsInvalidDriver) << name;
        EXPECT_EQ(graphics.GraphResult(), kGraphicsInvalidDriver) << name;
        EXPECT_EQ(graphics.GraphResult(), kGraphicsOk) << name;
    }
    int driver = kEgaDriver, mode = kEgaLowMode;
    graphics.InitGraph(driver, mode, "");
    EXPECT_EQ(graphics.GraphResult(), kGraphicsOk);
}

TEST_F(Registration, ADamagedFontImageIsRefused) {
    std::vector<Damage> damages(std::begin(kCommonDamage), std::end(kCommonDamage));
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

TEST_F(Registration, AFailureAtStartUpNamesTheResourceAndStopsWithExitCode1) {
    struct Case {
        std::size_t damaged;
        const char* line;
    };
    for (const auto& [damaged, line] : {Case{0, "EGA/VGA: Invalid device driver file ()"},
                                        Case{3, "Small: Invalid font file ()"}}) {
        HeadlessFrontEnd frontEnd;
        PcPlatform pc{frontEnd};
        std::vector<GraphicsResource> resources(BuiltInGraphicsResources().begin(), BuiltInGraphicsResources().end());
        auto image = Copy(resources[damaged].image);
        image[0] ^= 0xFF;
        resources[damaged].image = image;
        int exitCode = -1;
        try {
            RegisterGraphicsResources(pc.graphics, pc.console, resources);
        } catch (const ProgramHalt& halt) {
            exitCode = halt.exitCode;
            EXPECT_TRUE(halt.report.empty());
        }
        EXPECT_EQ(exitCode, 1) << line;
        ASSERT_FALSE(frontEnd.Frames().empty()) << line;
        const auto rows = TextRows(frontEnd.Frames().back());
        EXPECT_EQ(rows[0], std::string(line) + std::string(80 - std::strlen(line), ' '));
        EXPECT_EQ(frontEnd.Frames().back().cursorRow, 1);
    }
}

TEST_F(Registration, ErrorMessagesNameNoFileForImagesInsideTheProgram) {
    const std::pair<int, const char*> messages[] = {
        {kGraphicsOk, "No error"},
        {kGraphicsNotInitialized, "Graphics not initialized (use InitGraph)"},
        {kGraphicsDriverNotFound, "Device driver file not found ()"},
        {kGraphicsInvalidDriver, "Invalid device driver file ()"},
        {kGraphicsFontNotFound, "Font file not found ()"},
        {kGraphicsInvalidMode, "Invalid graphics mode for selected driver"},
        {kGraphicsInvalidFont, "Invalid font file ()"},
        {-99, "Graphics error (-99)"},
    };
    for (const auto& [code, message] : messages) EXPECT_EQ(graphics.GraphErrorMsg(code), message) << code;
}

}  // namespace
}  // namespace duvo
