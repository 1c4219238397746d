#pragma once

// The graphics kernel: drawing operations on the emulated display's 640x200
// frame of colour indices.
//
// Contract for every drawing operation:
//   - Coordinates are pixels, (0, 0) at the top left, x to the right up to
//     639, y downwards up to 199. Any int is accepted.
//   - Corners are inclusive: Rectangle(0, 0, 639, 199) outlines the screen's
//     edge pixels.
//   - Clipping is at the screen's edges: what falls outside is not drawn,
//     what falls inside is, and nothing is ever written outside the frame.
//   - Colours count modulo 16 (57 draws as 9, 59 as 11, 62 as 14).
//   - Drawing while graphics is off writes "Graphics Error: Graphics not
//     initialized (use InitGraph)" on the text console and stops the program
//     with exit code 1.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/pc_display.h"
#include "platform/text_console.h"

namespace duvo {

inline constexpr int kEgaDriver = 3;
inline constexpr int kEgaLowMode = 0;  // 640x200, 16 colours

enum class FontNumber : int { Default = 0, Triplex = 1, Small = 2, SansSerif = 3, Gothic = 4 };
enum class FillPattern : int { Empty = 0, Solid = 1, Interleave = 9 };
enum class Bar3DTop { Omitted, Drawn };

inline constexpr int kGraphicsOk = 0;
inline constexpr int kGraphicsInvalidDriver = -4;
inline constexpr int kGraphicsInvalidFont = -13;

class GraphicsKernel {
public:
    GraphicsKernel(PcDisplay& display, TextConsole& console);
    ~GraphicsKernel();
    GraphicsKernel(const GraphicsKernel&) = delete;
    GraphicsKernel& operator=(const GraphicsKernel&) = delete;

    // Registration of the images built into the program. The result is the
    // driver or font number (>= 0), or a negative error code; GraphResult
    // reports the same code.
    int RegisterGraphDriver(std::span<const std::uint8_t> image);
    int RegisterGraphFont(std::span<const std::uint8_t> image);

    void InitGraph(int& driver, int& mode, std::string_view driverPath);
    void CloseGraph();
    int GraphResult();
    std::string GraphErrorMsg(int code) const;

    void SetColor(int color);
    void SetFillStyle(FillPattern pattern, int color);
    void SetTextStyle(FontNumber font, int direction, int size);

    void Rectangle(int x1, int y1, int x2, int y2);
    void FloodFill(int x, int y, int border);
    void OutTextXY(int x, int y, std::string_view pcText);
    void Bar3D(int x1, int y1, int x2, int y2, int depth, Bar3DTop top);

private:
    struct State;
    PcDisplay& display_;
    TextConsole& console_;
    State* state_;
};

// Start-up: registers the built-in EGA/VGA driver and the Gothic, SansSerif,
// Small and Triplex fonts, in that order. A failure writes the resource's
// name, ": " and GraphErrorMsg(GraphResult()) on the console and stops the
// program with exit code 1.
void RegisterGraphicsResources(GraphicsKernel& graphics, TextConsole& console);

}  // namespace duvo
