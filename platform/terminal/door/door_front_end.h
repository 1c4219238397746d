#pragma once

// The viewer on a board caller's connection: a door.
//
// What goes out is fixed ANSI-BBS, whatever TERM and the locale say (a board
// started from systemd has neither): CUP, the relative moves, ED, EL and SGR
// with the 8 colours and bold for the bright foregrounds, in CP437 bytes
// unless the connection says UTF-8 or plain ASCII. No query is sent but DA1
// (below), and no mode is set beyond hiding and showing the cursor, so
// nothing reaches the caller's screen as garbage. Graphics screens are the CP437 mosaic of half
// blocks; a bright colour is kept in the foreground by choosing the upper or
// the lower half, since ANSI-BBS has only the 8 dark backgrounds.
//
// Pictures: where the connection says so (a caller with ANSI), DA1 goes out
// first, and a
// terminal that says it shows sixel (door_pictures.h) gets each graphics
// screen as a sixel picture of the 80x25 screen at 8x16 cells (640x400, a
// BBS terminal's own screen) over its mosaic; while a time notice shows,
// the picture leaves the last row to it. The answers are read among the
// keys and are never keys themselves.
//
// Keys come from the connection, through the telnet filter when it is a
// telnet stream (telnet_stream.h), so one Enter is one key whatever the
// client sends after CR. Raw mode is set only when the input is a tty; a
// socket or a pipe is read as it is.
//
// Time. The caller's minutes left are honoured: at 5, 2 and 1 minute left
// a line on the last row says so (on the right, clear of the echo of the
// keys typed), and when they are out the last row says so and the door
// ends with kTimeUpExitCode. The idle limit counts from the caller's last
// key (a telnet command or an answer to a query is no key): when it passes
// the last row says so and the door ends with kIdleExitCode. Either ends
// within a second; "unlimited" (32767 minutes or more on some boards) is
// a long time, never an overflow into the past.
//
// Carrier loss: the input's end, EIO, ECONNRESET, or output that cannot be
// written (EPIPE; SIGPIPE is ignored while the door runs) ends the program
// at once with kCarrierLostExitCode, and so does SIGHUP, which makes the
// wait for a key return. The descriptors are never shut down or closed
// (they are the board's).
//
// A caller who stops reading (a client that hangs without closing) would
// leave a write waiting forever: the output is written non-blocking, and
// when not one byte has gone out for half a minute the door ends with
// kStalledExitCode. The descriptors' blocking mode is put back as it was
// on every way out.

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "platform/front_end.h"
#include "platform/host/key_decoder.h"
#include "platform/host/output_charset.h"
#include "platform/terminal/cells/cell_renderer.h"
#include "platform/terminal/door/door_pictures.h"
#include "platform/terminal/door/drop_file.h"
#include "platform/terminal/pixels/graphics_output.h"
#include "platform/terminal/door/telnet_stream.h"
#include "platform/terminal/session/terminal_modes.h"

namespace duvo {

// EX_TEMPFAIL: the caller went away; the board takes the node back.
inline constexpr int kCarrierLostExitCode = 75;
// EX_IOERR: the caller's side stopped taking what the door writes.
inline constexpr int kStalledExitCode = 74;
// The caller's time ran out; the caller was idle too long. Codes of their
// own (past the sysexits range), so a board's log tells the endings apart.
inline constexpr int kTimeUpExitCode = 79;
inline constexpr int kIdleExitCode = 80;

struct DoorConnection {
    int inputFd = 0;
    int outputFd = 1;
    bool telnet = false;  // filter IAC and CR NUL on input, double 0xFF on output
    OutputCharset charset = OutputCharset::Cp437();
    int rows = 25;  // 24 or 25
    // The caller's minutes left, from the first Present or NextKey on
    // (clamped to kUnlimitedMinutes).
    long minutesLeft = kUnlimitedMinutes;
    // Minutes without a key before the door ends; 0 for no limit.
    long idleMinutes = 5;
    // Whether the terminal is asked if it shows pictures (door_pictures.h):
    // not for a caller without ANSI.
    bool askForPictures = false;
    // How long a minute lasts: the tests make it short. Output that makes
    // no progress for half of one is a caller who stopped reading.
    std::chrono::milliseconds minute{60'000};
};

class DoorFrontEnd : public FrontEnd {
public:
    explicit DoorFrontEnd(DoorConnection connection);
    ~DoorFrontEnd() override;
    DoorFrontEnd(const DoorFrontEnd&) = delete;
    DoorFrontEnd& operator=(const DoorFrontEnd&) = delete;

    void Present(const PcDisplay& display) override;
    KeyEvent NextKey() override;
    // Colours reset, the cursor shown where the last screen has it; the descriptors
    // are left open and in their blocking mode.
    void Close() override;

private:
    using Clock = std::chrono::steady_clock;

    void Start();
    // Writes all of `bytes`, or ends the door on carrier loss or a stall.
    void Send(const std::string& bytes);
    // The screen last presented, with the time notice over its last row.
    void Paint();
    // Shows the time notice due at `now`, if it is not showing yet.
    void UpdateNotice(Clock::time_point now);
    // When the next notice is due.
    Clock::time_point NextNoticeAt() const;
    // Raw mode, the blocking mode and the signals given back.
    void Restore();
    [[noreturn]] void CarrierLost();
    // `why` on the last row, then the end with `exitCode`.
    [[noreturn]] void EndWith(std::string_view why, int exitCode);
    // Colours reset, `last` written, the cursor shown, and Restore; nothing
    // is sent after it.
    void GiveBack(std::string_view last);

    DoorConnection connection_;
    CellRenderer renderer_;
    TelnetInputFilter telnet_;
    KeyDecoder decoder_{KeyDecoder::Mode::Terminal};
    std::vector<KeyEvent> keys_;
    std::size_t nextKey_ = 0;
    bool started_ = false;
    bool closed_ = false;
    bool cursorHidden_ = false;
    RawMode rawMode_;
    Clock::time_point deadline_;
    Clock::time_point idleDeadline_ = Clock::time_point::max();
    // The screen last presented and its cursor (its row nullopt: hidden).
    TerminalGrid shown_{};
    int shownColumn_ = 0;
    std::optional<int> shownRow_;
    bool presented_ = false;
    // Pictures: what the terminal said, and the graphics screen shown (for
    // the picture over its mosaic, once the terminal says it shows them).
    DoorPictureProbe probe_;
    PixelPicture picture_{GraphicsMethod::Sixel};
    std::optional<PcDisplay> graphics_;
    bool pictureShown_ = false;
    bool statusLineFreed_ = false;
    // The minutes the notice is showing for (5, 2 or 1), 0 for none, and
    // its text.
    int noticeBand_ = 0;
    std::string notice_;
    // The descriptors' file status flags as they were handed over.
    int inputFlags_ = -1;
    int outputFlags_ = -1;
    struct sigaction oldPipe_ {};
    struct sigaction oldHangup_ {};
};

// A screen as the door shows it: its cells on the connection's rows, and
// its cursor (nullopt: hidden, on a graphics screen); nullopt for a text
// screen that does not fit.
struct DoorScreen {
    TerminalGrid cells;
    int cursorColumn = 0;
    std::optional<int> cursorRow;
};
std::optional<DoorScreen> DoorCells(const PcDisplay& display, const DoorConnection& connection);

// A grid with no bright background: a half block whose background is
// bright turns into the other half with the colours swapped, a blank or a
// full block on a bright background into a full block in that colour; a
// bright background that cannot move (two bright halves, or a text glyph)
// becomes its dark half.
void MoveBrightBackgrounds(TerminalGrid& grid);

}  // namespace duvo
