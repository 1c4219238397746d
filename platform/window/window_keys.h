#pragma once

// What an SDL key press means to the program: the PC keyboard's codes.
//
// Keys that type a character (letters, digits, punctuation, AltGr and dead
// keys) are not decided here: they come as SDL text input, so the desktop's
// keyboard layout and input method apply (TextInputKeys below). This table
// covers the keys a PC reports by themselves:
//   - Enter 13 (Ctrl-Enter 10), Esc 27, Backspace 8 (Ctrl 127), Tab 9;
//   - cursor keys, Home, End, PgUp, PgDn, Ins, Del and F1-F12, with Shift,
//     Ctrl or Alt, as 0 and then the PC scan code (KeyEvent::Extended); the
//     keypad gives the same keys while NumLock is off (Shift swaps, as on a
//     PC); Shift-Tab, Alt-Esc and Alt-Backspace too;
//   - Ctrl with a letter as its control code (Ctrl-A 1), left Alt with a
//     printable key as its Alt scan code (Alt-X 45); the right Alt is AltGr
//     on many layouts and is left to text input;
//   - Ctrl-C and Ctrl-Break (Ctrl-Pause) as KeyEvent::CtrlBreak.
// When several modifiers are held, Alt wins over Ctrl and Ctrl over Shift.
// F11 and Alt-Enter toggle full screen and reach the program as nothing.
// Modifier keys alone give nothing.

#include <SDL.h>

#include <string_view>
#include <vector>

#include "platform/front_end.h"

namespace duvo {

struct WindowKeyPress {
    enum class Action { Nothing, Key, ToggleFullScreen };
    Action action = Action::Nothing;
    KeyEvent key{};

    static WindowKeyPress Nothing() { return {}; }
    static WindowKeyPress Key(KeyEvent key) { return {Action::Key, key}; }
    static WindowKeyPress ToggleFullScreen() { return {Action::ToggleFullScreen, {}}; }

    friend bool operator==(const WindowKeyPress&, const WindowKeyPress&) = default;
};

// `keycode` (the layout's meaning of the key) decides only the Ctrl and Alt
// letter codes; everything else goes by the physical `scancode`. `modifiers`
// is SDL's KMOD_ mask of the event.
WindowKeyPress TranslateKeyDown(SDL_Scancode scancode, SDL_Keycode keycode, std::uint16_t modifiers);

// The character keys of one text input event: each character of the UTF-8
// text as its code page 437 code. A character the PC has no code for is
// dropped, as a PC keyboard could not type it either.
std::vector<KeyEvent> TextInputKeys(std::string_view utf8);

}  // namespace duvo
