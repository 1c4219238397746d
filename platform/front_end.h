#pragma once

// The seam between the emulated PC and the outside world.
//
// A front end shows a PcDisplay and delivers keys; it owns no program state.
// The console presents the display before every blocking read, and the entry
// point presents it once more when the program ends, so a front end never has
// to guess when the picture is complete.

#include <cstdint>

#include "platform/pc_display.h"

namespace duvo {

struct KeyEvent {
    enum class Kind {
        Character,   // a key with a character code (Enter is 13, Esc 27)
        Extended,    // a key without one: `code` is its PC scan code
        CtrlBreak,   // Ctrl-Break (Ctrl-C in a terminal)
        EndOfInput,  // nothing more will come: treated as Ctrl-Break
    };
    Kind kind = Kind::Character;
    std::uint8_t code = 0;

    static KeyEvent Character(std::uint8_t c) { return {Kind::Character, c}; }
    static KeyEvent Extended(std::uint8_t scanCode) { return {Kind::Extended, scanCode}; }
    static KeyEvent CtrlBreak() { return {Kind::CtrlBreak, 0}; }
    static KeyEvent EndOfInput() { return {Kind::EndOfInput, 0}; }

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // Make the display visible as it is now.
    virtual void Present(const PcDisplay& display) = 0;

    // Block until the next key. Never returns without an event.
    virtual KeyEvent NextKey() = 0;

    // Give the device back (terminal modes, window). Called once by the entry
    // point before any report is written; the last picture stays where the
    // device allows it.
    virtual void Close() {}
};

}  // namespace duvo
