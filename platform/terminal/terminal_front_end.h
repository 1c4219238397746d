#pragma once

// The viewer in a terminal: the 80x25 display painted with ECMA-48 sequences
// at the terminal's top-left, keys read from the terminal in raw mode.
//
// Nothing is sent and no mode is changed until the first Present or NextKey,
// so a program that stops on a file error before showing anything leaves the
// terminal as it found it. From then on the terminal is in raw mode, and it
// is given back (modes restored, colours reset) by Close, by the destructor,
// and by the signals that end the program (see terminal_signals.h). The last
// picture stays on the screen with the cursor where the display has it, and
// no alternate screen is ever used.
//
// A terminal smaller than 80x25 shows a one-line notice instead of the
// picture; the picture comes back whole when the terminal is large enough.
//
// When the input is not a terminal, its bytes are keys (a line feed is
// Enter), read without touching any terminal modes; its end is EndOfInput.
// The picture is written to the output whatever the output is.
//
// One TerminalFrontEnd may be active at a time (the signal handlers are
// process-wide).

#include <deque>
#include <optional>
#include <string_view>

#include "platform/front_end.h"
#include "platform/key_decoder.h"
#include "platform/terminal/cell_renderer.h"
#include "platform/terminal/terminal_modes.h"
#include "platform/terminal/terminal_signals.h"

namespace duvo {

class TerminalFrontEnd : public FrontEnd {
public:
    // Standard input and standard output.
    TerminalFrontEnd();
    TerminalFrontEnd(int inputFd, int outputFd);
    ~TerminalFrontEnd() override;
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    void Present(const PcDisplay& display) override;
    KeyEvent NextKey() override;
    void Close() override;

private:
    struct TerminalSize {
        int columns;
        int rows;
        friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
    };

    void Start();
    void Show();
    void ReadInput();
    void EndInput();
    void Write(std::string_view bytes);
    std::optional<TerminalSize> Size() const;

    int inputFd_;
    int outputFd_;
    KeyDecoder decoder_;
    RawMode rawMode_;
    std::optional<SignalGuard> signals_;
    CellRenderer renderer_;

    // The last presented picture, kept to paint it again after a resize.
    std::optional<TerminalGrid> cells_;
    int cursorColumn_ = 0;
    int cursorRow_ = 0;
    // The size the small-terminal notice was written for, while it shows.
    std::optional<TerminalSize> noticeSize_;

    std::deque<KeyEvent> keys_;
    bool started_ = false;
    bool closed_ = false;
    bool inputEnded_ = false;
};

}  // namespace duvo
