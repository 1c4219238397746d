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
// Graphics screens: the first one asks the terminal, once, what it can show
// (graphics_probe.h), waiting at most GraphicsProbe::kAnswerBudget_ms for the
// answer; keys typed meanwhile are kept, in order. Inside tmux or screen, and
// when the input is not a terminal, nothing is asked and the mosaic is used.
// The frame is always painted as the cell mosaic (mosaic.h) through the same
// diffing as text; a terminal with the kitty protocol or sixel also gets the
// frame as pixels on top (graphics_output.h), and the cursor is hidden while
// the picture shows, as on the PC. Back in text mode the text screen is
// repainted whole, and a kitty image is deleted.
//
// When the input is not a terminal, its bytes are keys (a line feed is
// Enter), read without touching any terminal modes; its end is EndOfInput.
// The picture is written to the output whatever the output is; once it
// cannot be written (its reader gone, SIGPIPE ignored), the program ends
// with kOutputLostExitCode at the next key read.
//
// One TerminalFrontEnd may be active at a time (the signal handlers are
// process-wide).

#include <deque>
#include <optional>
#include <span>
#include <string_view>

#include "platform/front_end.h"
#include "platform/key_decoder.h"
#include "platform/terminal/cell_renderer.h"
#include "platform/terminal/graphics_output.h"
#include "platform/terminal/graphics_probe.h"
#include "platform/terminal/terminal_environment.h"
#include "platform/terminal/terminal_modes.h"
#include "platform/terminal/terminal_signals.h"

namespace duvo {

class TerminalFrontEnd : public FrontEnd {
public:
    // Standard input and standard output.
    TerminalFrontEnd();
    TerminalFrontEnd(int inputFd, int outputFd);
    TerminalFrontEnd(int inputFd, int outputFd, TerminalEnvironment environment);
    ~TerminalFrontEnd() override;
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    // The keys read ahead while the graphics probe waits for its answer are
    // kept up to this many; then the reading stops until they are used,
    // like the terminal driver's own input buffer (4,096 bytes) on the
    // record screen, and the probe ends unanswered.
    static constexpr std::size_t kMaxKeysAhead = 4096;

    // The exit code once the output cannot be written any more (EX_IOERR):
    // the next key read ends the program with it.
    static constexpr int kOutputLostExitCode = 74;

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
    void ChooseGraphicsMethod();
    // Paints `display` with the graphics method already chosen.
    void PresentNow(const PcDisplay& display);
    void EnterGraphics();
    void LeaveGraphics();
    void Show();
    void ReadInput();
    void FeedDecoder(std::span<const std::uint8_t> bytes);
    void EndInput();
    void Write(std::string_view bytes);
    std::optional<TerminalSize> Size() const;
    // The cell size in pixels: the terminal driver's, else the terminal's
    // own answer to the probe.
    std::optional<CellSize> PixelCellSize() const;

    int inputFd_;
    int outputFd_;
    TerminalEnvironment environment_;
    KeyDecoder decoder_;
    RawMode rawMode_;
    std::optional<SignalGuard> signals_;
    CellRenderer renderer_;

    // The last presented picture, kept to paint it again after a resize.
    std::optional<TerminalGrid> cells_;
    int cursorColumn_ = 0;
    int cursorRow_ = 0;
    // The last presented display, while it is in graphics mode, and its
    // frame as the graphics screen first showed it.
    std::optional<PcDisplay> graphics_;
    std::optional<GraphicsFrame> shownFirst_;

    // Chosen at the first graphics screen.
    std::optional<GraphicsMethod> graphicsMethod_;
    std::optional<CellSize> probedCellSize_;
    std::optional<PixelPicture> picture_;
    bool cursorHidden_ = false;
    // The size the small-terminal notice was written for, while it shows.
    std::optional<TerminalSize> noticeSize_;

    std::deque<KeyEvent> keys_;
    bool started_ = false;
    bool closed_ = false;
    bool inputEnded_ = false;
    bool outputLost_ = false;
};

}  // namespace duvo
