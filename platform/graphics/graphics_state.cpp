/*
 * Turns graphics mode on and off and keeps the error code that failed calls leave behind.
 * InitGraph needs a driver registered beforehand, and its checks run before any display change, so
 * a refused call leaves the picture and drawing settings alone. Fail stores a code for GraphResult
 * to collect, while RequireGraphics prints a message and ends the program instead.
 */
#include "platform/graphics/graphics_state.h"

#include "platform/program_halt.h"

namespace duvo {

GraphicsKernel::GraphicsKernel(PcDisplay& display, TextConsole& console)
    : display_(display), console_(console), state_(std::make_unique<State>()) {}

GraphicsKernel::~GraphicsKernel() = default;

void GraphicsKernel::InitGraph(int& driver, int& mode, std::string_view /*driverPath: no file is read*/) {
    if (driver != kEgaDriver) {
        Fail(kGraphicsNotDetected);
        return;
    }
    if (!state_->driver || state_->driver->header.driverNumber != driver) {
        Fail(kGraphicsDriverNotFound);
        return;
    }
    bool modeOffered = false;
    // A driver with no modes leaves modeOffered false and ends in kGraphicsInvalidMode.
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
    state_->result = kGraphicsOk;
}

void GraphicsKernel::CloseGraph() {
    if (!state_->graphicsOn) return;
    state_->graphicsOn = false;
    display_.mode = DisplayMode::Text;
}

int GraphicsKernel::GraphResult() {
    const int result = state_->result;
    // Reading clears the code: after a failed InitGraph the first call returns the failure, the
    // next kGraphicsOk.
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

}  // namespace duvo
