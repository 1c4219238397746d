#pragma once

// The PC keyboard's scan codes for the keys that have no character code.
//
// A PC reports such a key as character 0 followed by a scan code, and the
// code depends on the key and on which of Shift, Ctrl and Alt is held. When
// several are held, Alt wins over Ctrl and Ctrl over Shift, as the PC's
// keyboard handler checked them in that order. Shift does not change the
// cursor keys (Shift-Home is Home).

#include <cstdint>

namespace duvo {

enum class PcKey : std::uint8_t {
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Home, Up, PageUp, Left, Center, Right, End, Down, PageDown, Insert, Delete,
};

struct KeyModifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

// The modifiers of an xterm-style modifier parameter: 1 + (Shift 1, Alt 2,
// Ctrl 4, Meta 8); Meta counts as Alt. Values below 2 mean none.
KeyModifiers ModifiersFromParameter(int parameter);

// The scan code of `key` with `modifiers` held.
std::uint8_t ScanCodeOf(PcKey key, KeyModifiers modifiers);

// The scan code of Alt with the key that types `printable` on a US keyboard
// (Alt-X is 45, Alt-1 is 120); 0 for a character without one.
std::uint8_t AltScanCodeOf(std::uint8_t printable);

// F1 + index, for index 0 to 11.
PcKey FunctionKey(int index);

}  // namespace duvo
