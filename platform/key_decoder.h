#pragma once

// Turns the bytes a terminal sends into PC key events.
//
// A pure state machine: it is fed bytes, and told when a pause long enough to
// end an escape sequence has passed, and it emits KeyEvents. It knows nothing
// of file descriptors or clocks, so tests script it byte by byte.
//
// Cursor and function keys become KeyEvent::Extended with the PC scan code
// (Home 71, Up 72, PgUp 73, Left 75, Right 77, End 79, Down 80, PgDn 81,
// Ins 82, Del 83, F1-F10 59-68, Shift-F1..F10 84-93, Ctrl 94-103,
// Alt 104-113, F11/F12 133/134 with their Shift, Ctrl and Alt forms).
// Byte 3 (Ctrl-C) is Ctrl-Break. A lone Esc is Esc once the pause comes.
// Sequences it does not know are dropped whole.

#include <cstdint>
#include <vector>

#include "platform/front_end.h"

namespace duvo {

class KeyDecoder {
public:
    enum class Mode {
        Terminal,  // bytes from a terminal in raw mode: Enter arrives as CR
        Stream,    // bytes from a pipe or file: LF also counts as Enter
    };

    // How long a pause after Esc (or inside a sequence) must be before the
    // decoder gives up waiting for the rest.
    static constexpr int kEscapeTimeout_ms = 50;

    explicit KeyDecoder(Mode mode = Mode::Terminal) : mode_(mode) {}

    // Feeds one byte; any keys it completes are appended to `out`.
    void Feed(std::uint8_t byte, std::vector<KeyEvent>& out);

    // Tells the decoder that kEscapeTimeout_ms passed with no byte: a pending
    // lone Esc is delivered, a cut-off sequence is dropped.
    void Timeout(std::vector<KeyEvent>& out);

    // True while a sequence is half read, so the caller knows to wait with a
    // timeout rather than for ever.
    bool Pending() const;

private:
    Mode mode_;
    // The terminal helper fills in the state.
    std::vector<std::uint8_t> pending_;
};

}  // namespace duvo
