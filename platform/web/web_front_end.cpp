/*
 * Turns the display into canvas pixels and text for the page, and the page's packed key presses
 * into PC keys. Present composes the picture, reorders its colour bytes and hands the page's
 * script addresses in the program's memory. NextKey empties its queue before it waits for the
 * page; each press is unpacked and translated by PcKeysOf, which may give no key at all, so the
 * wait repeats until one is queued.
 */
#include "platform/web/web_front_end.h"

#include <emscripten.h>

#include <string_view>

#include "platform/cp437.h"
#include "platform/window/screen_image.h"
#include "platform/window/window_keys.h"

// The page's side (web_host.js): Module.duvoHost.
EM_JS(void, duvo_host_present, (const std::uint32_t* shown, const std::uint32_t* hidden, int blinks, const char* text),
      { Module.duvoHost.present(shown, hidden, blinks, UTF8ToString(text)); });
EM_ASYNC_JS(std::uint32_t, duvo_host_next_key, (), { return await Module.duvoHost.nextKey(); });

namespace duvo {
namespace {

// The page's script must pack the same layout: character in bits 0 to 15, usage in 16 to 23,
// modifiers in 24 to 28. Shift with the A key, usage 4, typing "A" is 0x01040041.
constexpr std::uint32_t kCharacterMask = 0xFFFF;
constexpr int kUsageShift = 16;
constexpr std::uint32_t kShiftBit = 1U << 24;
constexpr std::uint32_t kCtrlBit = 1U << 25;
constexpr std::uint32_t kAltBit = 1U << 26;
constexpr std::uint32_t kAltGraphBit = 1U << 27;
constexpr std::uint32_t kNumLockBit = 1U << 28;

// The picture as a canvas takes it, in place: R, G, B, A a pixel in memory
// order, which is A B G R in a little-endian word.
void ToCanvasPixels(std::vector<RgbPixel>& pixels) {
    // Swaps red and blue and sets alpha to opaque: 0x00112233 becomes 0xFF332211. Running it twice
    // on one picture would swap the colours back.
    for (RgbPixel& pixel : pixels) {
        pixel = 0xFF000000U | (pixel & 0xFFU) << 16 | (pixel & 0xFF00U) | (pixel >> 16 & 0xFFU);
    }
}

// Tests the same bounds as DrawCursor in screen_image.cpp; where this is false the two blink
// pictures would be equal, and Present composes just one.
bool CursorOnScreen(const PcDisplay& display) {
    return display.mode == DisplayMode::Text && display.cursorColumn >= 0 && display.cursorColumn < kTextColumns &&
           display.cursorRow >= 0 && display.cursorRow < kTextRows;
}

}  // namespace

BrowserKeyPress UnpackBrowserKeyPress(std::uint32_t packed) {
    return BrowserKeyPress{.usage = static_cast<int>((packed >> kUsageShift) & 0xFF),
                           .character = static_cast<char32_t>(packed & kCharacterMask),
                           .shift = (packed & kShiftBit) != 0,
                           .ctrl = (packed & kCtrlBit) != 0,
                           .alt = (packed & kAltBit) != 0,
                           .altGraph = (packed & kAltGraphBit) != 0,
                           .numLock = (packed & kNumLockBit) != 0};
}

std::vector<KeyEvent> PcKeysOf(const BrowserKeyPress& press) {
    std::uint16_t modifiers = 0;
    if (press.shift) modifiers |= KMOD_LSHIFT;
    // Browsers on Windows can report AltGr as Ctrl and Alt together, so with AltGr held those two
    // flags are ignored; otherwise a typed character would pass for a Ctrl or Alt key.
    if (press.ctrl && !press.altGraph) modifiers |= KMOD_LCTRL;
    if (press.alt && !press.altGraph) modifiers |= KMOD_LALT;
    if (press.altGraph) modifiers |= KMOD_RALT;
    if (press.numLock) modifiers |= KMOD_NUM;
    // SDL's key code of a printable key is its character, lower case.
    SDL_Keycode keycode = 0;
    if (press.character >= 0x20 && press.character < 0x7F) {
        const char32_t c = press.character;
        keycode = static_cast<SDL_Keycode>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    // The key table goes first, and a press it answers returns at once, so its character is not
    // also delivered as text.
    const WindowKeyPress translated = TranslateKeyDown(static_cast<SDL_Scancode>(press.usage), keycode, modifiers);
    if (translated.action == WindowKeyPress::Action::Key) return {translated.key};
    // Full screen is the browser's own F11; Alt-Enter gives nothing, as in
    // the window.
    if (translated.action == WindowKeyPress::Action::ToggleFullScreen) return {};
    // What the window would get as text input: a character typed without
    // Ctrl or the left Alt (AltGr types characters).
    if (press.character == 0 || ((press.ctrl || press.alt) && !press.altGraph)) return {};
    std::string utf8;
    AppendUtf8(utf8, press.character);
    return TextInputKeys(utf8);
}

std::string ScreenText(const PcDisplay& display) {
    std::string text;
    if (display.mode == DisplayMode::Graphics) {
        for (const DrawnText& drawn : display.drawnTexts) {
            if (!text.empty()) text += '\n';
            text += Cp437ToUtf8(drawn.text);
        }
        return text;
    }
    // Length of the text up to the last row that has any; the final resize cuts the empty rows
    // below but keeps those between. "A" in row 0 and "B" in row 2 give "A", an empty line, "B".
    std::size_t kept = 0;
    for (int row = 0; row < kTextRows; ++row) {
        std::string line;
        for (int column = 0; column < kTextColumns; ++column) {
            const std::uint8_t c = display.Cell(column, row).character;
            // A zero would end the C string that Present passes to the page, so it becomes a
            // blank.
            line.push_back(static_cast<char>(c == 0 ? ' ' : c));
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (row > 0) text += '\n';
        text += Cp437ToUtf8(line);
        if (!line.empty()) kept = text.size();
    }
    text.resize(kept);
    return text;
}

void WebFrontEnd::Present(const PcDisplay& display) {
    // The pixels live in members, so the addresses given to the page outlast this call; the next
    // Present replaces them.
    shown_ = ComposeScreen(display, CursorPhase::Shown).pixels;
    ToCanvasPixels(shown_);
    const bool blinks = CursorOnScreen(display);
    if (blinks) {
        hidden_ = ComposeScreen(display, CursorPhase::Hidden).pixels;
        ToCanvasPixels(hidden_);
    }
    // Without a blink `hidden_` may hold an older screen, so the shown picture is passed for both.
    // The temporary text lasts until the call returns, and UTF8ToString has copied it by then.
    duvo_host_present(shown_.data(), blinks ? hidden_.data() : shown_.data(), blinks ? 1 : 0,
                      ScreenText(display).c_str());
}

KeyEvent WebFrontEnd::NextKey() {
    while (keys_.empty()) {
        const std::uint32_t packed = duvo_host_next_key();
        // One press can give several keys; those not returned now wait in order for later calls.
        for (const KeyEvent& key : PcKeysOf(UnpackBrowserKeyPress(packed))) keys_.push_back(key);
    }
    const KeyEvent key = keys_.front();
    keys_.pop_front();
    return key;
}

}  // namespace duvo
