#pragma once

// Ours: the terminal front end's real output, captured on a pseudo-terminal
// of 80x25 cells of 8x16 pixels, where the bench plays a terminal of one
// kind, in the modes the front end sets itself (the pty starts cooked, as a
// login's terminal does). The terminal's answers to the front end's
// graphics probe are typed once the probe has been read, at once or after
// a link's round trip (`answerDelay`), while the front end runs on:
//   Mosaic: a terminal with neither kitty graphics nor sixel (DA1 only);
//   Kitty:  one that answers the kitty query OK;
//   Sixel:  one whose DA1 lists sixel.
// The environment is fixed (TERM=xterm-256color with its terminfo's bce and
// rep, a UTF-8 locale, no multiplexer; COLORTERM=truecolor when asked), so
// the counts do not depend on the terminal the bench itself runs in.

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "bench/child_process.h"
#include "platform/pc_display.h"
#include "platform/terminal/pixels/terminal_answers.h"
#include "platform/terminal/terminal_front_end.h"

namespace duvo::bench {

class OurWire {
public:
    explicit OurWire(GraphicsMethod terminalOffers = GraphicsMethod::Mosaic, bool trueColour = false,
                     std::chrono::milliseconds answerDelay = {});
    ~OurWire();
    OurWire(const OurWire&) = delete;
    OurWire& operator=(const OurWire&) = delete;

    // The bytes the front end sent to show `display`.
    std::string Present(const PcDisplay& display);

private:
    // Reads the terminal's output as it comes, so the front end never waits
    // on a full pseudo-terminal.
    void Drain();
    // Types the terminal's answer to a paced frame's DA1.
    void AnswerPacing(const std::string& bytes);

    Pty pty_;
    std::mutex mutex_;
    std::string output_;
    std::string probeAnswers_;
    std::chrono::milliseconds answerDelay_;
    std::optional<std::chrono::steady_clock::time_point> probeRead_;  // under mutex_
    bool probeAnswered_ = false;  // under mutex_
    std::atomic<bool> stopping_ = false;
    std::thread reader_;
    TerminalFrontEnd frontEnd_;
};

}  // namespace duvo::bench
