#include "platform/text_console.h"

#include <algorithm>

#include "platform/fonts/default_font.h"
#include "platform/program_halt.h"

namespace duvo {

TextConsole::TextConsole(PcDisplay& display, FrontEnd& frontEnd) : display_(display), frontEnd_(frontEnd) {
    // A PC left in graphics mode comes back to 80x25 text at start.
    display_.mode = DisplayMode::Text;
}

void TextConsole::SetWindow(int x1, int y1, int x2, int y2) {
    if (x1 < 1 || x1 > x2 || x2 > kTextColumns || y1 < 1 || y1 > y2 || y2 > kTextRows) return;
    left_ = x1 - 1;
    top_ = y1 - 1;
    right_ = x2 - 1;
    bottom_ = y2 - 1;
    display_.cursorColumn = left_;
    display_.cursorRow = top_;
}

void TextConsole::SetTextColor(int color) {
    attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | (color & 0x0F));
}

void TextConsole::ClearWindow() {
    // In graphics mode the PC fills the window's pixels with the text colour;
    // the title screen paints its frames this way.
    const std::uint8_t color =
        display_.mode == DisplayMode::Graphics ? static_cast<std::uint8_t>(ForegroundOf(attribute_)) : 0;
    FillCellRect(left_, top_, right_, bottom_, ' ', color);
    display_.cursorColumn = left_;
    display_.cursorRow = top_;
}

void TextConsole::MoveCursor(int column, int row) {
    // Compare against the window's size before adding, so no int a caller
    // passes can overflow into a position outside the screen.
    if (column < 1 || row < 1 || column > right_ - left_ + 1 || row > bottom_ - top_ + 1) return;
    display_.cursorColumn = left_ + column - 1;
    display_.cursorRow = top_ + row - 1;
}

void TextConsole::WriteText(std::string_view pcText) {
    while (!pcText.empty()) {
        if (display_.mode != DisplayMode::Text || display_.cursorColumn > right_) {
            WriteCharacter(static_cast<std::uint8_t>(pcText.front()));
            pcText.remove_prefix(1);
            continue;
        }
        // In text mode the characters that fit on the cursor's row go in
        // one run, as they would one by one.
        const auto run = std::min(pcText.size(), static_cast<std::size_t>(right_ - display_.cursorColumn + 1));
        TextCell* const cells = &display_.Cell(display_.cursorColumn, display_.cursorRow);
        for (std::size_t i = 0; i < run; ++i) cells[i] = TextCell{static_cast<std::uint8_t>(pcText[i]), attribute_};
        display_.cursorColumn += static_cast<int>(run);
        pcText.remove_prefix(run);
        if (display_.cursorColumn > right_) AdvanceRow();
    }
}

void TextConsole::WriteCharacter(std::uint8_t character) {
    PutCell(display_.cursorColumn, display_.cursorRow, character);
    if (++display_.cursorColumn > right_) AdvanceRow();
}

void TextConsole::WriteInteger(std::int32_t value) { WriteText(std::to_string(value)); }

void TextConsole::EndLine() { AdvanceRow(); }

void TextConsole::Present() { frontEnd_.Present(display_); }

std::uint8_t TextConsole::ReadKey() {
    if (pendingScanCode_ >= 0) {
        const auto code = static_cast<std::uint8_t>(pendingScanCode_);
        pendingScanCode_ = -1;
        return code;
    }
    const KeyEvent key = NextKeyEvent();
    if (key.kind == KeyEvent::Kind::Extended) {
        pendingScanCode_ = key.code;
        return 0;
    }
    return key.code;
}

std::string TextConsole::ReadLine() {
    constexpr std::uint8_t kBackspace = 8, kEnter = 13, kEscape = 27;
    std::string line;
    for (;;) {
        const KeyEvent key = NextKeyEvent();
        if (key.kind != KeyEvent::Kind::Character) continue;  // cursor and function keys do not edit
        if (key.code == kEnter) {
            EndLine();
            return line;
        }
        if (key.code == kBackspace) {
            if (!line.empty()) {
                line.pop_back();
                EraseBackward();
            }
        } else if (key.code == kEscape) {
            for (; !line.empty(); line.pop_back()) EraseBackward();
        } else if (key.code >= ' ' && line.size() < kMaxLineLength) {
            line += static_cast<char>(key.code);
            WriteCharacter(key.code);
        }
    }
}

KeyEvent TextConsole::NextKeyEvent() {
    Present();
    const KeyEvent key = frontEnd_.NextKey();
    if (key.kind == KeyEvent::Kind::CtrlBreak || key.kind == KeyEvent::Kind::EndOfInput) StopOnCtrlBreak();
    return key;
}

void TextConsole::StopOnCtrlBreak() {
    WriteText("^C");
    EndLine();
    Present();
    throw ProgramHalt{kCtrlBreakExitCode, {}};
}

void TextConsole::PutCell(int column, int row, std::uint8_t character) {
    if (display_.mode == DisplayMode::Text) {
        display_.Cell(column, row) = TextCell{character, attribute_};
        return;
    }
    // Graphics mode: the glyph in the text colour on the background colour.
    const Glyph8x8& glyph = DefaultFontGlyph(character);
    const auto foreground = static_cast<std::uint8_t>(ForegroundOf(attribute_));
    const auto background = static_cast<std::uint8_t>(BackgroundOf(attribute_));
    for (int y = 0; y < kGraphicsCell_px; ++y) {
        const std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
        std::uint8_t* const pixels = &display_.Pixel(column * kGraphicsCell_px, row * kGraphicsCell_px + y);
        for (int x = 0; x < kGraphicsCell_px; ++x) pixels[x] = (bits >> (7 - x)) & 1 ? foreground : background;
    }
}

void TextConsole::FillCellRect(int left, int top, int right, int bottom, std::uint8_t character, std::uint8_t color) {
    if (display_.mode == DisplayMode::Text) {
        // The first row cell by cell, the others copied from it.
        const int width = right - left + 1;
        const TextCell* const first = &display_.Cell(left, top);
        std::fill_n(&display_.Cell(left, top), width, TextCell{character, attribute_});
        for (int row = top + 1; row <= bottom; ++row) std::copy_n(first, width, &display_.Cell(left, row));
        return;
    }
    const int width_px = (right - left + 1) * kGraphicsCell_px;
    for (int y = top * kGraphicsCell_px; y < (bottom + 1) * kGraphicsCell_px; ++y)
        std::fill_n(&display_.Pixel(left * kGraphicsCell_px, y), width_px, color);
}

void TextConsole::AdvanceRow() {
    display_.cursorColumn = left_;
    if (display_.cursorRow < bottom_) {
        ++display_.cursorRow;
    } else {
        ScrollWindowUp();
    }
}

void TextConsole::ScrollWindowUp() {
    // Row by row from the top, each row's part in the window moved whole.
    if (display_.mode == DisplayMode::Text) {
        for (int row = top_; row < bottom_; ++row) {
            const TextCell* const below = &display_.Cell(left_, row + 1);
            std::copy(below, below + (right_ - left_ + 1), &display_.Cell(left_, row));
        }
    } else {
        const int width_px = (right_ - left_ + 1) * kGraphicsCell_px;
        for (int y = top_ * kGraphicsCell_px; y < bottom_ * kGraphicsCell_px; ++y) {
            const std::uint8_t* const below = &display_.Pixel(left_ * kGraphicsCell_px, y + kGraphicsCell_px);
            std::copy(below, below + width_px, &display_.Pixel(left_ * kGraphicsCell_px, y));
        }
        // The frame's texts that start in the window go up with their
        // pixels; one whose top row left the window is no longer whole, and
        // what is left of it is pixels only.
        const int left_px = left_ * kGraphicsCell_px;
        const int right_px = (right_ + 1) * kGraphicsCell_px;
        const int top_px = top_ * kGraphicsCell_px;
        const int bottom_px = (bottom_ + 1) * kGraphicsCell_px;
        std::erase_if(display_.drawnTexts, [&](DrawnText& text) {
            if (text.x_px < left_px || text.x_px >= right_px || text.y_px < top_px || text.y_px >= bottom_px)
                return false;
            text.y_px -= kGraphicsCell_px;
            return text.y_px < top_px;
        });
    }
    // The new line is blank in the current attribute (its background, in
    // graphics mode).
    FillCellRect(left_, bottom_, right_, bottom_, ' ', static_cast<std::uint8_t>(BackgroundOf(attribute_)));
}

void TextConsole::EraseBackward() {
    if (display_.cursorColumn > left_) {
        --display_.cursorColumn;
    } else if (display_.cursorRow > top_) {
        // The line had wrapped: go back to the end of the row above.
        display_.cursorColumn = right_;
        --display_.cursorRow;
    } else {
        return;
    }
    PutCell(display_.cursorColumn, display_.cursorRow, ' ');
}

}  // namespace duvo
