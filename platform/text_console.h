#pragma once

// The PC text console: a text window, a text attribute, a cursor, and the
// keyboard, on top of the emulated display.
//
// Positions given to the console are 1-based (column, row), as the PC's own
// console takes them. The window's corners are inclusive. Out-of-range calls
// are ignored as the PC ignored them: a bad window keeps the old one, a cursor
// move outside the window leaves the cursor where it was. Nothing the console
// does can write outside the 80x25 cells or the 640x200 frame.
//
// In graphics mode the console draws into the frame: the clear fills the
// window's 8x8-pixel cells with the text colour, and characters are drawn
// with the 8x8 font in the text colour on the background colour.
//
// Before every blocking read the console presents the display. Ctrl-Break
// during a read writes "^C" and a line end, then stops the program with exit
// code 255 (a ProgramHalt).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/front_end.h"
#include "platform/pc_display.h"

namespace duvo {

class TextConsole {
public:
    static constexpr std::size_t kMaxLineLength = 126;

    TextConsole(PcDisplay& display, FrontEnd& frontEnd);

    void SetWindow(int x1, int y1, int x2, int y2);
    void SetTextColor(int color);
    void ClearWindow();
    void MoveCursor(int column, int row);
    void WriteText(std::string_view pcText);
    void WriteCharacter(std::uint8_t character);
    void WriteInteger(std::int32_t value);
    void EndLine();

    // Waits for one key without echo. A key without a character code gives 0,
    // and its scan code on the next call.
    std::uint8_t ReadKey();

    // The line editor: echoes at the cursor, at most kMaxLineLength
    // characters, Backspace erases one, Esc erases all, Enter ends the line
    // and echoes a line end.
    std::string ReadLine();

    // Shows the display as it is now (used by the entry point at the end).
    void Present();

    std::uint8_t Attribute() const { return attribute_; }
    PcDisplay& Display() { return display_; }
    FrontEnd& Front() { return frontEnd_; }

private:
    KeyEvent NextKeyEvent();
    [[noreturn]] void StopOnCtrlBreak();
    void PutCell(int column, int row, std::uint8_t character);
    void FillCellRect(int left, int top, int right, int bottom, std::uint8_t character, std::uint8_t color);
    void AdvanceRow();
    void ScrollWindowUp();
    void EraseBackward();

    PcDisplay& display_;
    FrontEnd& frontEnd_;
    // The window, 0-based and inclusive.
    int left_ = 0;
    int top_ = 0;
    int right_ = kTextColumns - 1;
    int bottom_ = kTextRows - 1;
    std::uint8_t attribute_ = kDosPromptAttribute;
    // The scan code owed to the next ReadKey after it returned 0.
    int pendingScanCode_ = -1;
};

}  // namespace duvo
