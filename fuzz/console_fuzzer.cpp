// Random sequences of text console calls, in text and in graphics mode.
//
// The fuzzer keeps its own copy of the window, set by the documented rule
// (a window is taken only when 1 <= x1 <= x2 <= 80 and 1 <= y1 <= y2 <= 25),
// and after every call checks:
//   - the cursor is inside the window;
//   - nothing outside the window changed: no cell, and no pixel outside the
//     window's 8x8-pixel cells;
//   - text mode leaves the frame alone and graphics mode the cells;
//   - a cursor move lands where asked, or is ignored when outside the window;
//   - a clear leaves the window blank in the attribute (text) or filled with
//     the text colour (graphics), the cursor at its top-left.
// Reads take keys from the script; a read that finds none stops the program
// with exit code 255, as the end of input does, and the checks still hold.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_script.h"
#include "fuzz/script_operations.h"
#include "fuzz/scripted_front_end.h"
#include "platform/pc_display.h"
#include "platform/program_halt.h"
#include "platform/text_console.h"

namespace duvo::fuzz {
namespace {

using Operation = ConsoleOperation;

// The window, 0-based and inclusive, as the fuzzer expects it to be.
struct Window {
    int left = 0;
    int top = 0;
    int right = kTextColumns - 1;
    int bottom = kTextRows - 1;

    bool HoldsCell(int column, int row) const { return column >= left && column <= right && row >= top && row <= bottom; }
    bool HoldsPixel(int x, int y) const { return HoldsCell(x / kGraphicsCell_px, y / kGraphicsCell_px); }
};

void CheckOutsideUnchanged(const PcDisplay& before, const PcDisplay& after, const Window& window) {
    for (int row = 0; row < kTextRows; ++row)
        for (int column = 0; column < kTextColumns; ++column)
            if (after.mode == DisplayMode::Graphics || !window.HoldsCell(column, row))
                Require(after.Cell(column, row) == before.Cell(column, row), "a cell changed outside the window");
    if (after.frame == before.frame) return;
    const std::uint8_t* old = before.frame.data();
    const std::uint8_t* now = after.frame.data();
    for (int y = 0; y < kFrameHeight_px; ++y)
        for (int x = 0; x < kFrameWidth_px; ++x, ++old, ++now)
            if (*now != *old)
                Require(after.mode == DisplayMode::Graphics && window.HoldsPixel(x, y),
                        "a pixel changed outside the window");
}

void CheckClear(const PcDisplay& display, const Window& window, std::uint8_t attribute) {
    Require(display.cursorColumn == window.left && display.cursorRow == window.top, "clear left the cursor elsewhere");
    for (int row = window.top; row <= window.bottom; ++row) {
        for (int column = window.left; column <= window.right; ++column) {
            if (display.mode == DisplayMode::Text) {
                Require(display.Cell(column, row) == TextCell{' ', attribute}, "clear left a cell unblank");
                continue;
            }
            for (int y = 0; y < kGraphicsCell_px; ++y)
                for (int x = 0; x < kGraphicsCell_px; ++x)
                    Require(display.Pixel(column * kGraphicsCell_px + x, row * kGraphicsCell_px + y) ==
                                ForegroundOf(attribute),
                            "clear left a pixel out of the text colour");
        }
    }
}

KeyEvent KeyFrom(std::uint8_t selector, std::uint8_t code) {
    switch (selector % 8) {
        case 0:
            return KeyEvent::Extended(code);
        case 1:
            return KeyEvent::CtrlBreak();
        default:
            return KeyEvent::Character(code);
    }
}

class ConsoleRun {
public:
    ConsoleRun()
        : display_(std::make_unique<PcDisplay>()), before_(std::make_unique<PcDisplay>()),
          console_(*display_, frontEnd_) {}

    void Run(ScriptReader& script) {
        while (!script.Done()) {
            *before_ = *display_;
            const auto operation = static_cast<Operation>(script.Byte() % static_cast<int>(Operation::Count));
            bool halted = false;
            try {
                Perform(operation, script);
            } catch (const ProgramHalt& halt) {
                Require(halt.exitCode == kCtrlBreakExitCode && halt.report.empty(), "a read stopped other than 255");
                halted = true;
            }
            Require(window_.HoldsCell(display_->cursorColumn, display_->cursorRow), "the cursor left the window");
            CheckOutsideUnchanged(*before_, *display_, window_);
            if (halted) return;
        }
    }

private:
    void Perform(Operation operation, ScriptReader& script) {
        PcDisplay& display = *display_;
        switch (operation) {
            case Operation::SetWindow: {
                const int x1 = script.Coordinate(), y1 = script.Coordinate();
                const int x2 = script.Coordinate(), y2 = script.Coordinate();
                console_.SetWindow(x1, y1, x2, y2);
                if (x1 >= 1 && x1 <= x2 && x2 <= kTextColumns && y1 >= 1 && y1 <= y2 && y2 <= kTextRows)
                    window_ = Window{x1 - 1, y1 - 1, x2 - 1, y2 - 1};
                break;
            }
            case Operation::MoveCursor: {
                const int column = script.Coordinate(), row = script.Coordinate();
                const int oldColumn = display.cursorColumn, oldRow = display.cursorRow;
                console_.MoveCursor(column, row);
                const long long x = window_.left + static_cast<long long>(column) - 1;
                const long long y = window_.top + static_cast<long long>(row) - 1;
                const bool inside = column >= 1 && row >= 1 && x <= window_.right && y <= window_.bottom;
                Require(inside ? display.cursorColumn == x && display.cursorRow == y
                               : display.cursorColumn == oldColumn && display.cursorRow == oldRow,
                        "the cursor move did not go where asked or was not ignored");
                break;
            }
            case Operation::WriteText:
                console_.WriteText(script.Text());
                break;
            case Operation::WriteCharacter:
                console_.WriteCharacter(script.Byte());
                break;
            case Operation::WriteInteger:
                console_.WriteInteger(script.Coordinate());
                break;
            case Operation::EndLine:
                console_.EndLine();
                break;
            case Operation::ClearWindow:
                console_.ClearWindow();
                CheckClear(display, window_, console_.Attribute());
                break;
            case Operation::SetTextColor:
                console_.SetTextColor(script.Coordinate());
                break;
            case Operation::SwitchMode:
                display.mode = display.mode == DisplayMode::Text ? DisplayMode::Graphics : DisplayMode::Text;
                break;
            case Operation::ReadKey: {
                const std::uint8_t selector = script.Byte();
                frontEnd_.QueueKey(KeyFrom(selector, script.Byte()));
                console_.ReadKey();
                break;
            }
            case Operation::ReadLine: {
                std::uint8_t selector = script.Byte();
                for (const char c : script.Text()) frontEnd_.QueueKey(KeyFrom(selector++, static_cast<std::uint8_t>(c)));
                // Without the Enter the line runs into the end of input.
                if (selector % 4 != 0) frontEnd_.QueueKey(KeyEvent::Character('\r'));
                Require(console_.ReadLine().size() <= TextConsole::kMaxLineLength, "a line longer than 126");
                break;
            }
            case Operation::Count:
                break;
        }
    }

    ScriptedFrontEnd frontEnd_{KeyEvent::EndOfInput()};
    std::unique_ptr<PcDisplay> display_;
    std::unique_ptr<PcDisplay> before_;  // the display before the call being checked
    TextConsole console_;
    Window window_;
};

}  // namespace
}  // namespace duvo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    duvo::fuzz::ScriptReader script(data, size);
    duvo::fuzz::ConsoleRun().Run(script);
    return 0;
}
