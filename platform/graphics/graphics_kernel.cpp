/*
 * Switches the emulated display between text and graphics mode and keeps the settings that drawing
 * uses. InitGraph checks its arguments before changing anything, then resets colour, fill, text
 * style and frame together. Errors pass through Fail into a single result slot, which GraphResult
 * reads and clears. Drawing while graphics is off halts the program instead of setting that
 * result.
 */
#include "platform/graphics/graphics_kernel.h"

#include <algorithm>

#include "platform/graphics/frame_painter.h"
#include "platform/graphics/graphics_state.h"
#include "platform/program_halt.h"

namespace duvo {

namespace {

// The enum's underlying type is int, so a cast can produce values that name no pattern, such as 2.
bool IsKnownPattern(FillPattern pattern) {
    return pattern == FillPattern::Empty || pattern == FillPattern::Solid || pattern == FillPattern::Interleave;
}

}  // namespace

GraphicsKernel::GraphicsKernel(PcDisplay& display, TextConsole& console)
    : display_(display), console_(console), state_(std::make_unique<State>()) {}

// Defaulted here because unique_ptr can destroy State only where that type is complete.
GraphicsKernel::~GraphicsKernel() = default;

void GraphicsKernel::InitGraph(int& driver, int& mode, std::string_view /*driverPath: no file is read*/) {
    if (driver != kEgaDriver) {
        Fail(kGraphicsNotDetected);
        return;
    }
    // The driver is tested for presence first, as its header can't be read before one is
    // registered.
    if (!state_->driver || state_->driver->header.driverNumber != driver) {
        Fail(kGraphicsDriverNotFound);
        return;
    }
    bool modeOffered = false;
    for (std::size_t i = 0; i < state_->driver->header.modeCount; ++i)
        modeOffered = modeOffered || state_->driver->Mode(i).modeNumber == mode;
    if (!modeOffered) {
        Fail(kGraphicsInvalidMode);
        return;
    }
    state_->graphicsOn = true;
    state_->color = 15;
    state_->fill = FillStyle{};
    state_->text = TextStyle{};
    display_.mode = DisplayMode::Graphics;
    display_.frame.fill(0);
    display_.drawnTexts.clear();
    // Success also discards an error that an earlier call left unread.
    state_->result = kGraphicsOk;
}

void GraphicsKernel::CloseGraph() {
    // Without graphics on, the display's mode is left alone.
    if (!state_->graphicsOn) return;
    state_->graphicsOn = false;
    display_.mode = DisplayMode::Text;
}

int GraphicsKernel::GraphResult() {
    const int result = state_->result;
    state_->result = kGraphicsOk;
    return result;
}

int GraphicsKernel::Fail(int code) {
    state_->result = code;
    return code;
}

void GraphicsKernel::RequireGraphics() {
    if (state_->graphicsOn) return;
    console_.WriteText("Graphics Error: Graphics not initialized (use InitGraph)");
    console_.EndLine();
    console_.Present();
    throw ProgramHalt{1, {}};
}

// The mask keeps the low four bits, so negative values also land in 0-15: -1 gives 15.
void GraphicsKernel::SetColor(int color) { state_->color = static_cast<std::uint8_t>(color & 0x0F); }

void GraphicsKernel::SetFillStyle(FillPattern pattern, int color) {
    if (!IsKnownPattern(pattern)) {
        Fail(kGraphicsError);
        return;
    }
    state_->fill = FillStyle{pattern, static_cast<std::uint8_t>(color & 0x0F)};
}

void GraphicsKernel::Rectangle(int x1, int y1, int x2, int y2) {
    RequireGraphics();
    FramePainter(display_).Outline(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2),
                                   state_->color);
}

}  // namespace duvo
