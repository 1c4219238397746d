#pragma once

// The viewer in a browser tab: the PC's screen on a <canvas>, keys from the
// page's keyboard events.
//
// The picture is the window's own (platform/window/screen_image.h), so the
// tab and the window show the same pixels. Each Present hands the page both
// halves of the cursor's blink; the page alternates them while it waits for
// a key, and scales the 640x400 picture to 4:3 itself.
//
// NextKey suspends the program until the page has a key (the build uses
// Asyncify), so the browser stays responsive while it waits. The page sends
// each key press as the browser names it: its physical key, the character it
// types and the modifiers held. They become PC keys through the window's own
// key table (window_keys.h): a browser's key codes are USB usage numbers, as
// SDL's scan codes are.
//
// For screen readers the page also gets the text of every screen: the 80x25
// characters of a text screen, and the texts drawn on a graphics screen.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/front_end.h"
#include "platform/pc_display.h"

namespace duvo {

// One key press as the page reports it, packed in 32 bits (see the page's
// host script): the USB usage of the key, the character it types (0 for
// none) and the modifiers.
struct BrowserKeyPress {
    int usage = 0;
    char32_t character = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;     // the left Alt
    bool altGraph = false;
    bool numLock = false;
};

BrowserKeyPress UnpackBrowserKeyPress(std::uint32_t packed);

// The PC keys of one browser key press; none for a key the PC has no code
// for (a modifier alone, a character outside code page 437).
std::vector<KeyEvent> PcKeysOf(const BrowserKeyPress& press);

// What a screen reader gets for the display: the 25 text rows, trailing
// blanks dropped, or the texts drawn on a graphics screen, one a line.
std::string ScreenText(const PcDisplay& display);

class WebFrontEnd : public FrontEnd {
public:
    void Present(const PcDisplay& display) override;
    KeyEvent NextKey() override;

private:
    std::deque<KeyEvent> keys_;
    // The two halves of the blink, as the canvas takes them.
    std::vector<std::uint32_t> shown_;
    std::vector<std::uint32_t> hidden_;
};

}  // namespace duvo
