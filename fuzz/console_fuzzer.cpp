// Random sequences of text console calls, in text and in graphics mode.
//
// The fuzzer keeps its own copy of the window, set by the documented rule
// (a window is taken only when 1 <= x1 <= x2 <= 80 and 1 <= y1 <= y2 <= 25),
// and checks:
//   - after every call, the cursor is inside the window;
//   - nothing outside the window changed: no cell, and no pixel outside the
//     window's 8x8-pixel cells; text mode leaves the frame alone and
//     graphics mode the cells. This is checked once for each stretch of
//     calls under one window and one mode, against the display as the
//     stretch began: the calls write only inside the window, so a change
//     outside stays until the stretch ends, and the whole display is then
//     copied and compared once a stretch rather than once a call;
//   - a cursor move lands where asked, or is ignored when outside the window;
//   - a clear leaves the window blank in the attribute (text) or filled with
//     the text colour (graphics), the cursor at its top-left.
// Reads take keys from the script; a read that finds none stops the program
// with exit code 255, as the end of input does, and the checks still hold.
//
// In graphics mode every scroll moves the window's pixels, a hundred times
// the work of a scroll of cells, and scripts full of scrolls made the run
// slow: only scripts whose length is a multiple of 4 switch to graphics
// mode (the others read the switch and stay in text mode).

#include <algorithm>
#include <array>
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

// Compares the pixels of rows [top, bottom) outside columns [left, right).
bool SameOutside(const PcDisplay& before, const PcDisplay& after, int top, int bottom, int left, int right) {
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* old = &before.frame[static_cast<std::size_t>(y * kFrameWidth_px)];
        const std::uint8_t* now = &after.frame[static_cast<std::size_t>(y * kFrameWidth_px)];
        if (!std::equal(old, old + left, now) || !std::equal(old + right, old + kFrameWidth_px, now + right))
            return false;
    }
    return true;
}

void CheckOutsideUnchanged(const PcDisplay& before, const PcDisplay& after, const Window& window) {
    for (int row = 0; row < kTextRows; ++row)
        for (int column = 0; column < kTextColumns; ++column)
            if (after.mode == DisplayMode::Graphics || !window.HoldsCell(column, row))
                Require(after.Cell(column, row) == before.Cell(column, row), "a cell changed outside the window");
    if (after.mode == DisplayMode::Text) {
        Require(after.frame == before.frame, "a pixel changed in text mode");
        return;
    }
    const int top = window.top * kGraphicsCell_px, bottom = (window.bottom + 1) * kGraphicsCell_px;
    const int left = window.left * kGraphicsCell_px, right = (window.right + 1) * kGraphicsCell_px;
    Require(SameOutside(before, after, 0, top, kFrameWidth_px, kFrameWidth_px) &&
                SameOutside(before, after, top, bottom, left, right) &&
                SameOutside(before, after, bottom, kFrameHeight_px, kFrameWidth_px, kFrameWidth_px),
            "a pixel changed outside the window");
}

void CheckClear(const PcDisplay& display, const Window& window, std::uint8_t attribute) {
    Require(display.cursorColumn == window.left && display.cursorRow == window.top, "clear left the cursor elsewhere");
    if (display.mode == DisplayMode::Text) {
        for (int row = window.top; row <= window.bottom; ++row)
            for (int column = window.left; column <= window.right; ++column)
                Require(display.Cell(column, row) == TextCell{' ', attribute}, "clear left a cell unblank");
        return;
    }
    std::array<std::uint8_t, kFrameWidth_px> filled;
    filled.fill(ForegroundOf(attribute));
    const int left = window.left * kGraphicsCell_px, width = (window.right - window.left + 1) * kGraphicsCell_px;
    for (int y = window.top * kGraphicsCell_px; y < (window.bottom + 1) * kGraphicsCell_px; ++y) {
        const std::uint8_t* row = &display.frame[static_cast<std::size_t>(y * kFrameWidth_px + left)];
        Require(std::equal(filled.begin(), filled.begin() + width, row), "clear left a pixel out of the text colour");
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

// The displays, made once: a display is too large to make afresh for every input.
struct Displays {
    PcDisplay blank;
    PcDisplay display;
    PcDisplay stretchStart;  // the display as the current stretch of calls began
};

class ConsoleRun {
public:
    ConsoleRun(Displays& displays, bool graphicsAllowed)
        : displays_(displays), graphicsAllowed_(graphicsAllowed), console_(displays.display, frontEnd_) {
        displays_.display = displays_.blank;
        displays_.stretchStart = displays_.blank;
    }

    void Run(ScriptReader& script) {
        PcDisplay& display = displays_.display;
        while (!script.Done()) {
            const auto operation = static_cast<Operation>(script.Byte() % static_cast<int>(Operation::Count));
            // The window or the mode is about to change: the stretch ends.
            if (operation == Operation::SetWindow || operation == Operation::SwitchMode) EndStretch();
            bool halted = false;
            try {
                Perform(operation, script);
            } catch (const ProgramHalt& halt) {
                Require(halt.exitCode == kCtrlBreakExitCode && halt.report.empty(), "a read stopped other than 255");
                halted = true;
            }
            Require(window_.HoldsCell(display.cursorColumn, display.cursorRow), "the cursor left the window");
            if (halted) break;
        }
        CheckOutsideUnchanged(displays_.stretchStart, display, window_);
    }

private:
    void EndStretch() {
        CheckOutsideUnchanged(displays_.stretchStart, displays_.display, window_);
        displays_.stretchStart = displays_.display;
    }

    void Perform(Operation operation, ScriptReader& script) {
        PcDisplay& display = displays_.display;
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
                if (!graphicsAllowed_ && display.mode == DisplayMode::Text) break;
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

    Displays& displays_;
    bool graphicsAllowed_;
    ScriptedFrontEnd frontEnd_{KeyEvent::EndOfInput()};
    TextConsole console_;
    Window window_;
};

}  // namespace
}  // namespace duvo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    duvo::fuzz::ScriptReader script(data, size);
    static const auto displays = std::make_unique<duvo::fuzz::Displays>();
    duvo::fuzz::ConsoleRun(*displays, size % 4 == 0).Run(script);
    return 0;
}
