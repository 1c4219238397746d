/*
 * Checks driver and font images and keeps the accepted views in the kernel's state, where
 * InitGraph and SetTextStyle later look for them, so registration has to come first. The
 * two-argument RegisterGraphicsResources passes the built-in list to the longer one, which
 * registers the entries in order and halts the program at the first failure.
 */
#include <array>

#include "platform/graphics/built_in_images.h"
#include "platform/graphics/graphics_state.h"
#include "platform/program_halt.h"

namespace duvo {

int GraphicsKernel::RegisterGraphDriver(std::span<const std::uint8_t> image) {
    const auto driver = CheckDriverImage(image);
    if (!driver) return Fail(kGraphicsInvalidDriver);
    // There is one driver slot, so a later driver replaces an earlier one.
    state_->driver = *driver;
    return driver->header.driverNumber;
}

int GraphicsKernel::RegisterGraphFont(std::span<const std::uint8_t> image) {
    const auto font = CheckStrokeFontImage(image);
    if (!font) return Fail(kGraphicsInvalidFont);
    // The number read from the image is the index, so it must be below 5, the size of fonts. A
    // second font with the same number replaces the first.
    state_->fonts[font->header.fontNumber] = *font;
    return font->header.fontNumber;
}

std::span<const GraphicsResource> BuiltInGraphicsResources() {
    using Kind = GraphicsResource::Kind;
    // Static because the returned span only points at the array, which must outlive the call.
    static const std::array<GraphicsResource, 5> kResources = {{
        {"EGA/VGA", Kind::Driver, EgaVgaDriverImage()},
        {"Gothic", Kind::Font, GothicFontImage()},
        {"SansSerif", Kind::Font, SansSerifFontImage()},
        {"Small", Kind::Font, SmallFontImage()},
        {"Triplex", Kind::Font, TriplexFontImage()},
    }};
    return kResources;
}

void RegisterGraphicsResources(GraphicsKernel& graphics, TextConsole& console,
                               std::span<const GraphicsResource> resources) {
    for (const GraphicsResource& resource : resources) {
        const int result = resource.kind == GraphicsResource::Kind::Driver ? graphics.RegisterGraphDriver(resource.image)
                                                                           : graphics.RegisterGraphFont(resource.image);
        // Success gives the driver or font number, so zero counts as success too.
        if (result >= 0) continue;
        console.WriteText(resource.displayName);
        console.WriteText(": ");
        // Fail stored the same code that result holds; fetching it through GraphResult also resets
        // it.
        console.WriteText(graphics.GraphErrorMsg(graphics.GraphResult()));
        console.EndLine();
        console.Present();
        throw ProgramHalt{1, {}};
    }
}

void RegisterGraphicsResources(GraphicsKernel& graphics, TextConsole& console) {
    RegisterGraphicsResources(graphics, console, BuiltInGraphicsResources());
}

}  // namespace duvo
