#include "platform/window/window_keys.h"

#include <array>

#include "platform/cp437.h"
#include "platform/pc_scan_codes.h"

namespace duvo {
namespace {

constexpr std::uint8_t kCtrlEnter = 10;

// The keys that a PC reports by scan code. The codes per modifier live in
// the PC keyboard's own table (pc_scan_codes.h).
enum class Keypad { No, Yes };
struct ScanCodeKey {
    SDL_Scancode scancode;
    PcKey key;
    Keypad keypad;
};
constexpr std::array<ScanCodeKey, 33> kScanCodeKeys = {{
    {SDL_SCANCODE_F1, PcKey::F1, Keypad::No},
    {SDL_SCANCODE_F2, PcKey::F2, Keypad::No},
    {SDL_SCANCODE_F3, PcKey::F3, Keypad::No},
    {SDL_SCANCODE_F4, PcKey::F4, Keypad::No},
    {SDL_SCANCODE_F5, PcKey::F5, Keypad::No},
    {SDL_SCANCODE_F6, PcKey::F6, Keypad::No},
    {SDL_SCANCODE_F7, PcKey::F7, Keypad::No},
    {SDL_SCANCODE_F8, PcKey::F8, Keypad::No},
    {SDL_SCANCODE_F9, PcKey::F9, Keypad::No},
    {SDL_SCANCODE_F10, PcKey::F10, Keypad::No},
    {SDL_SCANCODE_F11, PcKey::F11, Keypad::No},
    {SDL_SCANCODE_F12, PcKey::F12, Keypad::No},
    {SDL_SCANCODE_HOME, PcKey::Home, Keypad::No},
    {SDL_SCANCODE_UP, PcKey::Up, Keypad::No},
    {SDL_SCANCODE_PAGEUP, PcKey::PageUp, Keypad::No},
    {SDL_SCANCODE_LEFT, PcKey::Left, Keypad::No},
    {SDL_SCANCODE_RIGHT, PcKey::Right, Keypad::No},
    {SDL_SCANCODE_END, PcKey::End, Keypad::No},
    {SDL_SCANCODE_DOWN, PcKey::Down, Keypad::No},
    {SDL_SCANCODE_PAGEDOWN, PcKey::PageDown, Keypad::No},
    {SDL_SCANCODE_INSERT, PcKey::Insert, Keypad::No},
    {SDL_SCANCODE_DELETE, PcKey::Delete, Keypad::No},
    {SDL_SCANCODE_KP_7, PcKey::Home, Keypad::Yes},
    {SDL_SCANCODE_KP_8, PcKey::Up, Keypad::Yes},
    {SDL_SCANCODE_KP_9, PcKey::PageUp, Keypad::Yes},
    {SDL_SCANCODE_KP_4, PcKey::Left, Keypad::Yes},
    {SDL_SCANCODE_KP_5, PcKey::Center, Keypad::Yes},
    {SDL_SCANCODE_KP_6, PcKey::Right, Keypad::Yes},
    {SDL_SCANCODE_KP_1, PcKey::End, Keypad::Yes},
    {SDL_SCANCODE_KP_2, PcKey::Down, Keypad::Yes},
    {SDL_SCANCODE_KP_3, PcKey::PageDown, Keypad::Yes},
    {SDL_SCANCODE_KP_0, PcKey::Insert, Keypad::Yes},
    {SDL_SCANCODE_KP_PERIOD, PcKey::Delete, Keypad::Yes},
}};

// The keys with a character code, which text input does not deliver. Each
// row is what the key gives plain, with Shift, with Ctrl and with Alt.
struct ControlKey {
    SDL_Scancode scancode;
    std::array<WindowKeyPress, 4> byModifier;
};
WindowKeyPress Char(std::uint8_t code) { return WindowKeyPress::Key(KeyEvent::Character(code)); }
WindowKeyPress Scan(std::uint8_t code) { return WindowKeyPress::Key(KeyEvent::Extended(code)); }
const std::array<ControlKey, 5> kControlKeys = {{
    {SDL_SCANCODE_RETURN, {Char(13), Char(13), Char(kCtrlEnter), WindowKeyPress::ToggleFullScreen()}},
    {SDL_SCANCODE_KP_ENTER, {Char(13), Char(13), Char(kCtrlEnter), WindowKeyPress::ToggleFullScreen()}},
    {SDL_SCANCODE_ESCAPE, {Char(27), Char(27), Char(27), Scan(1)}},
    {SDL_SCANCODE_BACKSPACE, {Char(8), Char(8), Char(127), Scan(14)}},
    {SDL_SCANCODE_TAB, {Char(9), Scan(15), Scan(148), Scan(165)}},
}};

// Alt wins over Ctrl, Ctrl over Shift.
std::size_t ModifierColumn(KeyModifiers modifiers) {
    if (modifiers.alt) return 3;
    if (modifiers.ctrl) return 2;
    if (modifiers.shift) return 1;
    return 0;
}

WindowKeyPress TranslateScanCodeKey(const ScanCodeKey& row, std::uint16_t modifiers, KeyModifiers held) {
    if (row.keypad == Keypad::Yes) {
        // NumLock on makes the keypad type digits, and Shift turns it back
        // into cursor keys for the moment it is held, as on a PC. The digits
        // arrive as text input.
        const bool numLock = (modifiers & KMOD_NUM) != 0;
        if (numLock != held.shift) return WindowKeyPress::Nothing();
        held.shift = false;
    }
    if (row.key == PcKey::F11 && !held.shift && !held.ctrl && !held.alt) return WindowKeyPress::ToggleFullScreen();
    return Scan(ScanCodeOf(row.key, held));
}

WindowKeyPress TranslateLetterKey(SDL_Keycode keycode, std::uint16_t modifiers, KeyModifiers held) {
    if (keycode <= 0 || keycode >= 0x80) return WindowKeyPress::Nothing();
    const auto printable = static_cast<std::uint8_t>(keycode);
    if ((modifiers & KMOD_LALT) != 0) {
        const std::uint8_t scanCode = AltScanCodeOf(printable);
        return scanCode != 0 ? Scan(scanCode) : WindowKeyPress::Nothing();
    }
    if (held.ctrl && !held.alt && printable >= 'a' && printable <= 'z') {
        if (printable == 'c') return WindowKeyPress::Key(KeyEvent::CtrlBreak());
        return Char(static_cast<std::uint8_t>(printable - 'a' + 1));
    }
    return WindowKeyPress::Nothing();
}

}  // namespace

WindowKeyPress TranslateKeyDown(SDL_Scancode scancode, SDL_Keycode keycode, std::uint16_t modifiers) {
    const KeyModifiers held{.shift = (modifiers & KMOD_SHIFT) != 0,
                            .alt = (modifiers & KMOD_ALT) != 0,
                            .ctrl = (modifiers & KMOD_CTRL) != 0};
    if (scancode == SDL_SCANCODE_PAUSE) {
        return held.ctrl ? WindowKeyPress::Key(KeyEvent::CtrlBreak()) : WindowKeyPress::Nothing();
    }
    for (const ScanCodeKey& row : kScanCodeKeys)
        if (row.scancode == scancode) return TranslateScanCodeKey(row, modifiers, held);
    for (const ControlKey& row : kControlKeys)
        if (row.scancode == scancode) return row.byModifier[ModifierColumn(held)];
    return TranslateLetterKey(keycode, modifiers, held);
}

std::vector<KeyEvent> TextInputKeys(std::string_view utf8) {
    // SDL's text is UTF-8 and holds no control characters; a byte that
    // does not decode is passed over.
    std::vector<KeyEvent> keys;
    std::size_t position = 0;
    while (position < utf8.size()) {
        const std::optional<char32_t> codePoint = DecodeUtf8(utf8, position);
        if (!codePoint) {
            ++position;
            continue;
        }
        if (const std::optional<std::uint8_t> code = Cp437FromUnicode(*codePoint)) keys.push_back(KeyEvent::Character(*code));
    }
    return keys;
}

}  // namespace duvo
