/*
 * Checks how SDL keyboard input becomes PC keys, in two tables that need no window.
 * TranslateKeyDown is given a scancode, a keycode and modifiers, and its answer is a key, the
 * full-screen toggle or nothing; TextInputKeys turns UTF-8 text into code page 437 characters. The
 * two share the work: a key whose character arrives as text must give nothing on key down, or it
 * would count twice. The short helpers build expected presses, and Describe turns presses into
 * text for comparing.
 */
#include "platform/window/window_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace duvo {
namespace {

// Character and Extended keys can carry the same number and still differ: Char(71) is the letter
// G, Scan(71) is Home.
WindowKeyPress Char(std::uint8_t code) { return WindowKeyPress::Key(KeyEvent::Character(code)); }
WindowKeyPress Scan(std::uint8_t code) { return WindowKeyPress::Key(KeyEvent::Extended(code)); }
WindowKeyPress Break() { return WindowKeyPress::Key(KeyEvent::CtrlBreak()); }
WindowKeyPress Nothing() { return WindowKeyPress::Nothing(); }
WindowKeyPress Toggle() { return WindowKeyPress::ToggleFullScreen(); }

// The tests compare these strings, so two presses count as equal when their descriptions match.
// Character and extended codes therefore need different prefixes, and a new action or key kind
// needs a text of its own here.
std::string Describe(const WindowKeyPress& press) {
    // The action is tested first because the key matters only when the press is neither nothing
    // nor a toggle.
    if (press.action == WindowKeyPress::Action::Nothing) return "nothing";
    if (press.action == WindowKeyPress::Action::ToggleFullScreen) return "full screen";
    switch (press.key.kind) {
        case KeyEvent::Kind::Character: return "char " + std::to_string(press.key.code);
        case KeyEvent::Kind::Extended: return "0+" + std::to_string(press.key.code);
        case KeyEvent::Kind::CtrlBreak: return "ctrl-break";
        case KeyEvent::Kind::EndOfInput: return "end";
    }
    // Reached only if kind holds a value outside the four listed; the switch has no default, so a
    // compiler can warn about a newly added kind.
    return "?";
}

TEST(WindowKeys, KeyDownsGiveThePcCodes) {
    struct Case {
        const char* name;
        // The scancode is the key's place on the keyboard and the keycode is what the layout puts
        // there. They disagree in the row with SDL_SCANCODE_Q and SDLK_a, where Ctrl must give 1
        // for A, not 17 for Q.
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        // A mask of SDL's KMOD bits, with left and right keys as separate bits. The rows mix both
        // sides, so testing for one Ctrl or Shift bit alone would fail.
        std::uint16_t modifiers;
        WindowKeyPress expected;
    };
    // Function keys F1 to F10 count up from 59 plain, 84 with Shift, 94 with Ctrl and 104 with
    // Alt, so Shift-F5 is 84 + 4 = 88 and Alt-F2 is 104 + 1 = 105. F11 and F12 lie outside those
    // runs, from 134 to 139 in these rows. Right Alt counts as Alt for F10 but not for Q, where it
    // is AltGr. Keypad digits come as text when exactly one of NumLock and Shift is on. Ctrl with
    // a letter gives its place in the alphabet, except Ctrl-C, which is a break.
    const Case cases[] = {
        // The keys that text input does not bring.
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, Char(13)},
        {"Shift-Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LSHIFT, Char(13)},
        {"Ctrl-Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RCTRL, Char(10)},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, Char(13)},
        {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, Char(27)},
        {"Alt-Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_LALT, Scan(1)},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, Char(8)},
        {"Ctrl-Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL, Char(127)},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, Char(9)},
        {"Shift-Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_RSHIFT, Scan(15)},
        // Cursor and function keys: 0, then the scan code.
        {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, Scan(71)},
        {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, Scan(72)},
        {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, Scan(73)},
        {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, Scan(75)},
        {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, Scan(77)},
        {"End", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, Scan(79)},
        {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, Scan(80)},
        {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, Scan(81)},
        {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, Scan(82)},
        {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, Scan(83)},
        {"Shift-Home is Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LSHIFT, Scan(71)},
        {"Ctrl-Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, Scan(115)},
        {"Ctrl-Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_RCTRL, Scan(116)},
        {"Ctrl-End", SDL_SCANCODE_END, SDLK_END, KMOD_LCTRL, Scan(117)},
        {"Ctrl-PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_LCTRL, Scan(118)},
        {"Ctrl-Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LCTRL, Scan(119)},
        {"Ctrl-PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_LCTRL, Scan(132)},
        {"Alt-Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_LALT, Scan(152)},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, Scan(59)},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, Scan(68)},
        {"Shift-F5", SDL_SCANCODE_F5, SDLK_F5, KMOD_LSHIFT, Scan(88)},
        {"Ctrl-F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LCTRL, Scan(94)},
        {"Alt-F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_RALT, Scan(113)},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, Scan(134)},
        {"Shift-F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_LSHIFT, Scan(135)},
        {"Ctrl-F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_LCTRL, Scan(138)},
        {"Alt-F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_LALT, Scan(139)},
        {"Alt beats Ctrl and Shift", SDL_SCANCODE_F2, SDLK_F2, KMOD_LALT | KMOD_LCTRL | KMOD_LSHIFT, Scan(105)},
        {"Ctrl beats Shift", SDL_SCANCODE_F2, SDLK_F2, KMOD_LCTRL | KMOD_LSHIFT, Scan(95)},
        {"CapsLock changes nothing", SDL_SCANCODE_F3, SDLK_F3, KMOD_CAPS, Scan(61)},
        // The keypad is the cursor block while NumLock is off; Shift swaps.
        {"keypad 8, NumLock off", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, Scan(72)},
        {"keypad 5, NumLock off", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, Scan(76)},
        {"Ctrl-keypad 7, NumLock off", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_LCTRL, Scan(119)},
        {"keypad 8, NumLock on: text brings 8", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, Nothing()},
        {"Shift-keypad 1, NumLock on", SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM | KMOD_LSHIFT, Scan(79)},
        {"Shift-keypad 1, NumLock off: text", SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_LSHIFT, Nothing()},
        // Ctrl and Alt with a letter; plain letters come as text.
        {"g", SDL_SCANCODE_G, SDLK_g, KMOD_NONE, Nothing()},
        {"Shift-x", SDL_SCANCODE_X, SDLK_x, KMOD_LSHIFT, Nothing()},
        {"Ctrl-A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, Char(1)},
        {"Ctrl-Z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, Char(26)},
        {"Alt-X", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, Scan(45)},
        {"Alt-Shift-G", SDL_SCANCODE_G, SDLK_g, KMOD_LALT | KMOD_LSHIFT, Scan(34)},
        {"Alt-1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, Scan(120)},
        {"AltGr-q is text", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, Nothing()},
        {"layout decides the letter", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, Char(1)},
        // Ctrl-Break.
        {"Ctrl-C", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, Break()},
        {"Ctrl-Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_RCTRL, Break()},
        {"Pause alone", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, Nothing()},
        // Full screen.
        {"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, Toggle()},
        {"F11 with NumLock", SDL_SCANCODE_F11, SDLK_F11, KMOD_NUM, Toggle()},
        {"Alt-Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, Toggle()},
        // Modifier keys alone.
        {"Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, Nothing()},
        {"Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, Nothing()},
        {"Alt", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, Nothing()},
        {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, KMOD_NONE, Nothing()},
    };
    for (const Case& c : cases) {
        // Comparing descriptions makes a failure readable, such as "0+71" against "char 71".
        // EXPECT lets the remaining rows run after a mismatch.
        EXPECT_EQ(Describe(TranslateKeyDown(c.scancode, c.keycode, c.modifiers)), Describe(c.expected)) << c.name;
    }
}

TEST(WindowKeys, TextInputGivesCodePage437Characters) {
    struct Case {
        const char* utf8;
        // An empty list means the text must give no key at all.
        std::vector<std::uint8_t> codes;
    };
    // One text may hold several characters, and one without a PC code is dropped while its
    // neighbours stay, so a, euro, b gives a and b. That literal is split before the b because b
    // is also a hex digit and would be read as part of the \xAC escape.
    const Case cases[] = {
        {"G", {'G'}},
        {"x", {'x'}},
        {" ", {' '}},
        {"ab", {'a', 'b'}},
        {"\xC3\xA9", {0x82}},            // e acute
        {"\xC2\xA3", {0x9C}},            // pound sign
        {"\xE2\x82\xAC", {}},            // the euro sign has no PC code
        {"a\xE2\x82\xAC" "b", {'a', 'b'}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> codes;
        for (const KeyEvent& key : TextInputKeys(c.utf8)) {
            // The codes alone would not show an extended key that happens to have the right
            // number.
            EXPECT_EQ(key.kind, KeyEvent::Kind::Character) << c.utf8;
            codes.push_back(key.code);
        }
        // Comparing whole lists also catches a wrong order, an extra key or a missing one.
        EXPECT_EQ(codes, c.codes) << c.utf8;
    }
}

}  // namespace
}  // namespace duvo
