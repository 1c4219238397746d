/*
 * Turns a graphics result code into its message text. GraphErrorMsg searches a fixed table for the
 * code and appends empty brackets to messages about a file; a code outside the table gets a
 * generic text holding the number. The stored graphics result is neither read nor cleared.
 */
#include "platform/graphics/graphics_kernel.h"

namespace duvo {

namespace {

struct ErrorMessage {
    int code;
    const char* text;
    bool namesFile;  // followed by the file's name in brackets
};

// Each code appears once, so the order of the rows does not affect the search.
constexpr ErrorMessage kMessages[] = {
    {kGraphicsOk, "No error", false},
    {kGraphicsNotInitialized, "Graphics not initialized (use InitGraph)", false},
    {kGraphicsNotDetected, "Graphics hardware not detected", false},
    {kGraphicsDriverNotFound, "Device driver file not found", true},
    {kGraphicsInvalidDriver, "Invalid device driver file", true},
    {-5, "Not enough memory to load driver", false},
    {-6, "Out of memory in scan fill", false},
    {-7, "Out of memory in flood fill", false},
    {kGraphicsFontNotFound, "Font file not found", true},
    {-9, "Not enough memory to load font", false},
    {kGraphicsInvalidMode, "Invalid graphics mode for selected driver", false},
    {kGraphicsError, "Graphics error", false},
    {-12, "Graphics I/O error", false},
    {kGraphicsInvalidFont, "Invalid font file", true},
    {kGraphicsInvalidFontNumber, "Invalid font number", false},
};

}  // namespace

std::string GraphicsKernel::GraphErrorMsg(int code) const {
    for (const ErrorMessage& message : kMessages) {
        if (message.code != code) continue;
        // Every image is inside the program, so the file name is empty.
        return message.namesFile ? std::string(message.text) + " ()" : std::string(message.text);
    }
    // 5 gives "Graphics error (5)", while -11 is in the table and gives "Graphics error" alone.
    return "Graphics error (" + std::to_string(code) + ")";
}

}  // namespace duvo
