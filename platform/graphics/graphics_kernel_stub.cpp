// Placeholder kernel so the program links before the real one lands.
#include "platform/graphics/graphics_kernel.h"

namespace duvo {

// Nothing here writes result after it starts at 0, so GraphResult reports 0 however often it is
// called.
struct GraphicsKernel::State {
    int result = 0;
};

GraphicsKernel::GraphicsKernel(PcDisplay& display, TextConsole& console)
    : display_(display), console_(console), state_(new State) {}
GraphicsKernel::~GraphicsKernel() { delete state_; }
// Zero is not negative, so a caller that takes negative codes as failures sees registration
// succeed. The image bytes are not looked at.
int GraphicsKernel::RegisterGraphDriver(std::span<const std::uint8_t>) { return 0; }
int GraphicsKernel::RegisterGraphFont(std::span<const std::uint8_t>) { return 0; }
// The mode switch is the one effect, so a front end that chooses its output by display_.mode still
// changes over. The caller's driver and mode stay as they were.
void GraphicsKernel::InitGraph(int&, int&, std::string_view) { display_.mode = DisplayMode::Graphics; }
void GraphicsKernel::CloseGraph() { display_.mode = DisplayMode::Text; }
int GraphicsKernel::GraphResult() { return state_->result; }
std::string GraphicsKernel::GraphErrorMsg(int) const { return {}; }
void GraphicsKernel::SetColor(int) {}
void GraphicsKernel::SetFillStyle(FillPattern, int) {}
void GraphicsKernel::SetTextStyle(FontNumber, int, int) {}
void GraphicsKernel::Rectangle(int, int, int, int) {}
void GraphicsKernel::FloodFill(int, int, int) {}
void GraphicsKernel::OutTextXY(int, int, std::string_view) {}
void GraphicsKernel::Bar3D(int, int, int, int, int, Bar3DTop) {}
void RegisterGraphicsResources(GraphicsKernel&, TextConsole&) {}

}  // namespace duvo
