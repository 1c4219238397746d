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
// Sizes. At 80x25 or more the display shows whole. A terminal with fewer
// rows shows each screen fitted as screen_fitting.h says: a text screen
// without its blank rows, a graphics screen with its picture squeezed
// between its texts. One too small for the screen shows a notice that says
// how to leave; keys typed under it are dropped with a bell, except Ctrl-C
// (Ctrl-Break), and the picture comes back as it was when the terminal is
// large enough. A resize that leaves the size as it was sends nothing.
//
// The terminal's answers. On a terminal (not inside tmux or screen), the
// first thing sent is the graphics probe (terminal_answers.h), ahead of the
// first screen, so its answer travels while the first picture goes out. The
// answer is taken whenever it comes: a graphics screen showing at the time,
// and every later one, then uses the picture. A graphics screen presented
// before the answer waits for it up to kProbeWait after the probe went out,
// so a terminal that answers at once gets the picture alone; over a slower
// link it is the cell mosaic (mosaic.h) until the answer comes. A text
// screen never waits. Once the terminal is known to show pixels
// (kitty or sixel, graphics_output.h), a graphics screen is sent as the
// picture alone, never as mosaic cells that the picture would hide, and the
// cursor is hidden while it shows, as on the PC. Inside tmux or screen only
// DA1 is asked, and the mosaic is always used.
//
// Pacing (link_pacing.h). Once the terminal has answered, every frame is
// followed by a DA1 query, and no other frame goes out until its answer is
// back. Meanwhile only the newest display is kept, and when the answer comes
// the terminal gets the difference between what it shows and that display.
// Keys are still read and handed out one by one, in order.
//
// When the input is not a terminal, its bytes are keys (a line feed is
// Enter), read without touching any terminal modes; its end is EndOfInput.
// Nothing is asked, and the picture is written to the output whatever the
// output is; once it cannot be written (its reader gone, SIGPIPE ignored),
// the program ends with kOutputLostExitCode at the next key read.
//
// The viewer's own front end (RefuseUnfitTerminal) also refuses a terminal
// that cannot place its cursor (TERM=dumb, terminal_capabilities.h): when
// the output is a terminal, the first Present or NextKey writes one line on
// standard error, sends nothing to the terminal, and stops the program
// (ProgramHalt) with exit code 69.
//
// One TerminalFrontEnd may be active at a time (the signal handlers are
// process-wide).

#include <chrono>
#include <deque>
#include <optional>
#include <span>
#include <string_view>

#include "platform/front_end.h"
#include "platform/host/key_decoder.h"
#include "platform/terminal/cells/cell_renderer.h"
#include "platform/terminal/link_pacing.h"
#include "platform/terminal/pixels/terminal_answers.h"
#include "platform/terminal/pixels/graphics_output.h"
#include "platform/terminal/session/terminal_environment.h"
#include "platform/terminal/session/terminal_modes.h"
#include "platform/terminal/session/terminal_signals.h"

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

    // The keys read ahead (while the terminal's answers are taken in) are
    // kept up to this many; then the reading stops until they are used,
    // like the terminal driver's own input buffer (4,096 bytes) on the
    // record screen.
    static constexpr std::size_t kMaxKeysAhead = 4096;
    // With this many keys or more already waiting (a paste, not typing), a
    // screen presented is not painted: the keys will present it again.
    static constexpr std::size_t kPasteKeys = 16;

    // The exit code once the output cannot be written any more (EX_IOERR):
    // the next key read ends the program with it.
    static constexpr int kOutputLostExitCode = 74;

    // How long after the probe a graphics screen waits for its answer: a
    // local terminal answers within a few milliseconds, one across a
    // country within tens; longer, and the mosaic goes first.
    static constexpr std::chrono::milliseconds kProbeWait{50};

    // See above; for the program's own terminal, not for tests' terminals
    // whose TERM is the test runner's.
    void RefuseUnfitTerminal() { refuseUnfitTerminal_ = true; }

    void Present(const PcDisplay& display) override;
    KeyEvent NextKey() override;
    void Close() override;

private:
    using Clock = std::chrono::steady_clock;

    struct TerminalSize {
        int columns;
        int rows;
        friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
    };

    void Start();
    void SendProbe();
    // The one way a DA1 query goes out for the pacing.
    void AskRoundTrip(std::size_t frameBytes);

    // Painting: what the terminal shows is brought to the newest display,
    // here only: reading input and signals marks it due (dirty_).
    void PaintIfAllowed();
    void Paint();
    // The terminal's screen is no longer known: the next paint sends all.
    void ForgetShown();
    std::string PaintGraphics(const PcDisplay& display, int rows);
    std::string PaintText(const PcDisplay& display, int rows);
    std::string LeaveGraphics();
    // The cursor shown or hidden, and the signals' give-back bytes to match.
    void ShowCursor(bool shown, std::string& out);
    // The bytes the signal handlers give back, for the cursor and the
    // picture as they are now.
    void UpdateGiveBack();
    std::string Notice(TerminalSize size);
    bool PictureShows() const;

    // Input: the terminal's answers are taken out, the rest are keys.
    // Waits for input, a signal's repaint or a timeout, and takes it in.
    void WaitForInput();
    void ReadInput();
    void ReadWaitingInput();
    void FeedInput(std::span<std::uint8_t> bytes);
    // Keys read, kept for NextKey (under the small-terminal notice, only
    // Ctrl-C).
    void AddKeys(std::vector<KeyEvent> events);
    // No more bytes come for now: a half-read sequence ends (a lone Esc is
    // a key).
    void ReleaseHeldInput();
    void TakeAnswers();
    void EndInput();
    // How long the key wait may sleep: -1 for ever.
    int WaitTimeout_ms() const;
    void WaitForOwedAnswers();
    // A graphics screen's wait for the probe's answer (kProbeWait): whether
    // it came during the wait.
    bool WaitForProbeAnswer();

    void Write(std::string_view bytes);
    std::optional<TerminalSize> Size() const;
    // The cell size in pixels: the terminal driver's, else the terminal's
    // own answer to the probe.
    std::optional<CellSize> PixelCellSize() const;

    int inputFd_;
    int outputFd_;
    TerminalEnvironment environment_;
    // Only for the process's own terminal: see above.
    bool refuseUnfitTerminal_ = false;
    KeyDecoder decoder_;
    RawMode rawMode_;
    std::optional<SignalGuard> signals_;
    CellRenderer renderer_;

    // The newest display, and whether the terminal shows it yet.
    std::optional<PcDisplay> model_;
    bool dirty_ = false;

    // What the terminal shows of a graphics screen: its frame as first
    // shown, the mosaic last painted (kept, since the console presents the
    // same screen before every read) and whether the picture alone shows.
    bool inGraphics_ = false;
    std::optional<GraphicsFrame> shownFirst_;
    struct Mosaic {
        GraphicsFrame frame;
        std::vector<DrawnText> texts;
        int rows;
        TerminalGrid cells;
    };
    std::optional<Mosaic> mosaic_;
    bool pictureOnly_ = false;
    bool cursorHidden_ = false;
    // On fewer than 25 rows the cursor may wait on a row other than its own.
    bool cursorAboveItsRow_ = false;
    // The rows the newest display needs (screen_fitting.h); keys typed
    // under the notice for a smaller terminal are dropped.
    int rowsNeeded_ = 1;

    // The size last painted for; the size the small-terminal notice was
    // written for, while it shows.
    std::optional<TerminalSize> paintedSize_;
    std::optional<TerminalSize> noticeSize_;

    // The terminal's answers: the key decoder finds them in the input, for
    // the whole run once asked.
    bool asked_ = false;
    bool insideMultiplexer_ = false;
    TerminalAnswers answers_;
    int answersCounted_ = 0;
    bool answerTaken_ = false;
    Clock::time_point probeSent_;
    int framesSent_ = 0;
    std::size_t lastFrameBytes_ = 0;
    LinkPacing pacing_;
    // Known once the probe's answer came, or at once where nothing is asked.
    std::optional<GraphicsMethod> graphicsMethod_;
    std::optional<CellSize> probedCellSize_;
    std::optional<PixelPicture> picture_;

    // Bytes typed before raw mode went through the line discipline, which
    // turned the Enter key's CR into LF: that many bytes are mended.
    int cookedBytesLeft_ = 0;

    std::deque<KeyEvent> keys_;
    bool started_ = false;
    bool closed_ = false;
    bool inputEnded_ = false;
    bool outputLost_ = false;
};

}  // namespace duvo
