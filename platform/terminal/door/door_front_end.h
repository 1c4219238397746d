#pragma once

// The viewer on a board caller's connection: a door.
//
// What goes out is fixed ANSI-BBS, whatever TERM and the locale say (a board
// started from systemd has neither): CUP, the relative moves, ED, EL and SGR
// with the 8 colours and bold for the bright foregrounds, in CP437 bytes
// unless the connection says UTF-8 or plain ASCII. No query is sent and no
// mode is set beyond hiding and showing the cursor, so nothing reaches the
// caller's screen as garbage. Graphics screens are the CP437 mosaic of half
// blocks; a bright colour is kept in the foreground by choosing the upper or
// the lower half, since ANSI-BBS has only the 8 dark backgrounds.
//
// Keys come from the connection, through the telnet filter when it is a
// telnet stream (telnet_stream.h), so one Enter is one key whatever the
// client sends after CR. Raw mode is set only when the input is a tty; a
// socket or a pipe is read as it is.
//
// Time: see DoorConnection::minutesLeft.
//
// Carrier loss: the input's end, EIO, ECONNRESET, or output that cannot be
// written (EPIPE; SIGPIPE is ignored while the door runs) ends the program
// at once with kCarrierLostExitCode, and so does SIGHUP, which makes the
// wait for a key return. The descriptors are never shut down or closed
// (they are the board's), and their blocking mode is never changed: a
// non-blocking socket handed over is waited on with poll.

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "platform/front_end.h"
#include "platform/host/key_decoder.h"
#include "platform/host/output_charset.h"
#include "platform/terminal/cells/cell_renderer.h"
#include "platform/terminal/door/drop_file.h"
#include "platform/terminal/door/telnet_stream.h"
#include "platform/terminal/session/terminal_modes.h"

namespace duvo {

// EX_TEMPFAIL: the caller went away; the board takes the node back.
inline constexpr int kCarrierLostExitCode = 75;

struct DoorConnection {
    int inputFd = 0;
    int outputFd = 1;
    bool telnet = false;  // filter IAC and CR NUL on input, double 0xFF on output
    OutputCharset charset = OutputCharset::Cp437();
    int rows = 25;  // 24 or 25
    // The caller's minutes left, from the first Present or NextKey on
    // (clamped to kUnlimitedMinutes). When they run out the caller is told
    // so on the last row and the door ends with exit code 0, so the board
    // takes them back to its menu.
    long minutesLeft = kUnlimitedMinutes;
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
    void Start();
    // Writes all of `bytes`, or ends the door on carrier loss.
    void Send(const std::string& bytes);
    [[noreturn]] void CarrierLost();
    [[noreturn]] void TimeUp();
    // Colours reset, `last` written, the cursor shown on the last row, raw
    // mode and the signals given back; nothing is sent after it.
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
    std::chrono::steady_clock::time_point deadline_;
    struct sigaction oldPipe_ {};
    struct sigaction oldHangup_ {};
};

// A grid with no bright background: a half block whose background is
// bright turns into the other half with the colours swapped, a blank or a
// full block on a bright background into a full block in that colour; a
// bright background that cannot move (two bright halves, or a text glyph)
// becomes its dark half.
void MoveBrightBackgrounds(TerminalGrid& grid);

}  // namespace duvo
