#pragma once

// The graphics kernel: drawing operations on the emulated display's 640x200
// frame of colour indices.
//
// Use: register the driver and fonts once (RegisterGraphicsResources), then
// for each graphics screen InitGraph, set colours and styles, draw, and
// CloseGraph to go back to the text screen.
//
// Contract for every drawing operation:
//   - Coordinates are pixels, (0, 0) at the top left, x to the right up to
//     639, y downwards up to 199. Any int is accepted, INT_MIN and INT_MAX
//     included; the arithmetic never overflows.
//   - Corners are inclusive: Rectangle(0, 0, 639, 199) outlines the screen's
//     edge pixels. Corners may come in any order.
//   - Clipping is at the screen's edges, pixel by pixel: what falls outside is
//     not drawn, what falls inside is drawn exactly as it would be on a
//     larger screen, and nothing is ever written outside the frame. The one
//     exception is the default font, which draws a character only if its
//     whole cell is on the screen.
//   - Colours count modulo 16 (57 draws as 9, 59 as 11, 62 as 14).
//   - Lines (outlines, the depth of a 3-D bar, font strokes) are one pixel
//     wide and Bresenham's: one pixel per step along the longer axis, on the
//     pixel nearest the ideal line; a tie goes to the pixel nearer the start.
//   - Drawing (Rectangle, FloodFill, OutTextXY, Bar3D) while graphics is off
//     writes "Graphics Error: Graphics not initialized (use InitGraph)" on the
//     text console and stops the program with exit code 1.
//
// Errors are reported as the PC's graphics library did: a failing call sets
// the graphics result (read and cleared by GraphResult) and otherwise does
// nothing.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/graphics/fill_style.h"
#include "platform/pc_display.h"
#include "platform/text_console.h"

namespace duvo {

inline constexpr int kEgaDriver = 3;
inline constexpr int kEgaLowMode = 0;  // 640x200, 16 colours

// The graphics driver and mode that a program hands to InitGraph.
struct GraphicsSelection {
    std::int16_t driver = kEgaDriver;
    std::int16_t mode = kEgaLowMode;
};

enum class FontNumber : int { Default = 0, Triplex = 1, Small = 2, SansSerif = 3, Gothic = 4 };
enum class Bar3DTop { Omitted, Drawn };

inline constexpr int kHorizontalText = 0;

// Graphics results.
inline constexpr int kGraphicsOk = 0;
inline constexpr int kGraphicsNotInitialized = -1;
inline constexpr int kGraphicsNotDetected = -2;     // InitGraph with a driver other than EGA
inline constexpr int kGraphicsDriverNotFound = -3;  // InitGraph before the driver was registered
inline constexpr int kGraphicsInvalidDriver = -4;
inline constexpr int kGraphicsFontNotFound = -8;    // SetTextStyle with a font not registered
inline constexpr int kGraphicsInvalidMode = -10;
inline constexpr int kGraphicsError = -11;          // an argument out of range
inline constexpr int kGraphicsInvalidFont = -13;
inline constexpr int kGraphicsInvalidFontNumber = -14;

class GraphicsKernel {
public:
    GraphicsKernel(PcDisplay& display, TextConsole& console);
    ~GraphicsKernel();
    GraphicsKernel(const GraphicsKernel&) = delete;
    GraphicsKernel& operator=(const GraphicsKernel&) = delete;

    // Registration of the images built into the program (see
    // graphics_images.h). The result is the driver or font number (>= 0), or
    // kGraphicsInvalidDriver / kGraphicsInvalidFont for an image that fails
    // its checks; GraphResult then reports the same code. The image must
    // outlive the kernel. Registrations last for the kernel's life.
    int RegisterGraphDriver(std::span<const std::uint8_t> image);
    int RegisterGraphFont(std::span<const std::uint8_t> image);

    // Graphics on with the registered driver; `driverPath` is never read, as
    // no driver file is. Only driver 3 (EGA) mode 0 exists; anything else sets
    // an error and leaves graphics off. On success: the display in graphics
    // mode, the frame black, no drawn texts, drawing colour 15, solid fill in
    // 15, the default font horizontal at size 1.
    void InitGraph(int& driver, int& mode, std::string_view driverPath);
    // Back to the text screen, whose cells were never touched. Registrations
    // stay.
    void CloseGraph();
    // The last error code, then 0 until the next error.
    int GraphResult();
    // The message for a graphics result. The messages about a file name the
    // file in brackets; the name is empty, as every image is inside the program.
    std::string GraphErrorMsg(int code) const;

    void SetColor(int color);
    // Solid fills in the colour. Interleave is an 8x8 pattern whose rows are
    // alternately 0xCC and 0x33, bit 7 the leftmost pixel: set bits in the
    // colour, clear bits black. The pattern is anchored to the screen: pixel
    // (x, y) takes bit x % 8 of row y % 8. Empty fills black.
    void SetFillStyle(FillPattern pattern, int color);
    // Font 0 is the 8x8 default font, drawn at `size` times 8x8 pixels per
    // character. The stroked fonts' height is their capitals' height: the
    // pixel rows from the cap line to the baseline, both included, which is
    // exactly where the strokes of H (and of every capital but Q's tail) begin
    // and end. It is the font's height at size 1 times `size`: Triplex 18 at
    // size 1, Small 6 at size 3. Sizes below 1 count as 1, above 10 as 10.
    // Only horizontal text (direction 0) is drawn; another direction, a font
    // number outside 0-4 or a stroked font not registered is an error.
    void SetTextStyle(FontNumber font, int direction, int size);

    void Rectangle(int x1, int y1, int x2, int y2);
    // Fills the 4-connected region of the seed up to pixels of the border
    // colour, with the fill style. A seed off the screen or on the border
    // colour fills nothing. Pixels inside of any other colour are filled over.
    void FloodFill(int x, int y, int border);
    // The text's top-left at the point: the default font's cell corner, or for
    // a stroked font the cap line on row y and the first glyph's left edge at
    // x. Each character moves the pen on by its width. Set pixels only, in the
    // drawing colour; the background shows through. A byte a stroked font has
    // no glyph for (only 32-126 have one) is drawn as a box. Every call is
    // recorded in the display's drawnTexts, drawn or clipped.
    void OutTextXY(int x, int y, std::string_view pcText);
    // Corners are put in order. The inside, one pixel in from the front's
    // edges, is filled with the fill style; the front is outlined in the
    // drawing colour; then lines go up and right by (depth, floor(3 * depth
    // / 4)) from the front's bottom-right corner and, with Bar3DTop::Drawn,
    // from its top-right and top-left corners, joined by the back edges.
    void Bar3D(int x1, int y1, int x2, int y2, int depth, Bar3DTop top);

private:
    struct State;
    // Stops the program when graphics is off (see the contract above).
    void RequireGraphics();
    int Fail(int code);
    void OutStrokedText(int x, int y, std::string_view pcText);
    void OutDefaultFontText(int x, int y, std::string_view pcText);

    PcDisplay& display_;
    TextConsole& console_;
    std::unique_ptr<State> state_;
};

// The graphics resources of the program, in the order they are registered.
struct GraphicsResource {
    enum class Kind { Driver, Font };
    std::string_view displayName;  // as a failure report names it
    Kind kind = Kind::Font;
    std::span<const std::uint8_t> image;
};

// The EGA/VGA driver and the Gothic, SansSerif, Small and Triplex fonts,
// built into the program.
std::span<const GraphicsResource> BuiltInGraphicsResources();

// Start-up: registers each resource in order. A failure writes the resource's
// display name, ": " and GraphErrorMsg(GraphResult()) as one line on the
// console and stops the program with exit code 1.
void RegisterGraphicsResources(GraphicsKernel& graphics, TextConsole& console,
                               std::span<const GraphicsResource> resources);
void RegisterGraphicsResources(GraphicsKernel& graphics, TextConsole& console);

}  // namespace duvo
