#include "platform/pc_scan_codes.h"

#include <array>
#include <string_view>

namespace duvo {
namespace {

struct ScanCodes {
    std::uint8_t plain;
    std::uint8_t shift;
    std::uint8_t ctrl;
    std::uint8_t alt;
};

// In PcKey order. Keypad 5 (Center) has no Alt code of its own.
constexpr std::array<ScanCodes, 23> kScanCodes = {{
    {59, 84, 94, 104},    // F1
    {60, 85, 95, 105},    // F2
    {61, 86, 96, 106},    // F3
    {62, 87, 97, 107},    // F4
    {63, 88, 98, 108},    // F5
    {64, 89, 99, 109},    // F6
    {65, 90, 100, 110},   // F7
    {66, 91, 101, 111},   // F8
    {67, 92, 102, 112},   // F9
    {68, 93, 103, 113},   // F10
    {133, 135, 137, 139}, // F11
    {134, 136, 138, 140}, // F12
    {71, 71, 119, 151},   // Home
    {72, 72, 141, 152},   // Up
    {73, 73, 132, 153},   // PageUp
    {75, 75, 115, 155},   // Left
    {76, 76, 143, 76},    // Center
    {77, 77, 116, 157},   // Right
    {79, 79, 117, 159},   // End
    {80, 80, 145, 160},   // Down
    {81, 81, 118, 161},   // PageDown
    {82, 82, 146, 162},   // Insert
    {83, 83, 147, 163},   // Delete
}};

// The printable keys of a US keyboard, unshifted and shifted, with the scan
// code Alt gives each: Alt ignores Shift, so "x" and "X" both give 45.
constexpr std::string_view kUnshifted = "`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./";
constexpr std::string_view kShifted = "~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?";
constexpr std::array<std::uint8_t, 47> kAltScanCodes = {
    41,  120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131,  // ` 1-0 - =
    16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  43,   // q-p [ ] backslash
    30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,             // a-l ; '
    44,  45,  46,  47,  48,  49,  50,  51,  52,  53,                  // z-m , . /
};
static_assert(kUnshifted.size() == kAltScanCodes.size() && kShifted.size() == kAltScanCodes.size());

}  // namespace

KeyModifiers ModifiersFromParameter(int parameter) {
    if (parameter < 2) return {};
    const int bits = parameter - 1;
    return {.shift = (bits & 1) != 0, .alt = (bits & (2 | 8)) != 0, .ctrl = (bits & 4) != 0};
}

std::uint8_t ScanCodeOf(PcKey key, KeyModifiers modifiers) {
    const ScanCodes& codes = kScanCodes[static_cast<std::size_t>(key)];
    if (modifiers.alt) return codes.alt;
    if (modifiers.ctrl) return codes.ctrl;
    if (modifiers.shift) return codes.shift;
    return codes.plain;
}

std::uint8_t AltScanCodeOf(std::uint8_t printable) {
    for (std::string_view row : {kUnshifted, kShifted}) {
        const std::size_t index = row.find(static_cast<char>(printable));
        if (index != std::string_view::npos) return kAltScanCodes[index];
    }
    return 0;
}

PcKey FunctionKey(int index) { return static_cast<PcKey>(static_cast<int>(PcKey::F1) + index); }

}  // namespace duvo
