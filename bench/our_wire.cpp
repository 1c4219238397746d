#include "bench/our_wire.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace duvo::bench {
namespace {

// 80x25 cells of 8x16 pixels, the common terminal cell.
constexpr int kCellWidth_px = 8;
constexpr int kCellHeight_px = 16;

// Never sent by the front end: a string no terminal shows (SOS).
constexpr std::string_view kMark = "\x1bXduvoread-bench\x1b\\";

TerminalEnvironment FixedEnvironment(bool trueColour) {
    TerminalEnvironment environment;
    environment.term = "xterm-256color";
    environment.localeCodeset = "UTF-8";
    environment.backColourErase = true;
    environment.repeat = true;
    if (trueColour) environment.colorTerm = "truecolor";
    return environment;
}

std::string AnswersOf(GraphicsMethod method) {
    switch (method) {
        case GraphicsMethod::Kitty: return "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c";
        case GraphicsMethod::Sixel: return "\x1b[?62;4;22c";
        case GraphicsMethod::Mosaic: break;
    }
    return "\x1b[?62;22c";
}

}  // namespace

OurWire::OurWire(GraphicsMethod terminalOffers, bool trueColour, std::chrono::milliseconds answerDelay)
    : pty_(kTextColumns, kTextRows, kTextColumns * kCellWidth_px, kTextRows * kCellHeight_px),
      answerDelay_(answerDelay),
      frontEnd_(pty_.terminal, pty_.terminal, FixedEnvironment(trueColour)) {
    // The pty stays in the modes a login leaves (cooked, output processing
    // on) until the front end sets its own, and the probe is answered only
    // once the terminal has read it, as a terminal would.
    probeAnswers_ = AnswersOf(terminalOffers);
    reader_ = std::thread([this] { Drain(); });
}

OurWire::~OurWire() {
    frontEnd_.Close();
    stopping_ = true;
    reader_.join();
}

std::string OurWire::Present(const PcDisplay& display) {
    frontEnd_.Present(display);
    // As in the viewer, the front end then waits for a key, and takes in
    // whatever answer comes meanwhile (a picture it allows is sent then): a
    // key typed once the probe's answers are ends the wait.
    for (int waited_ms = 0; waited_ms < 1000 + answerDelay_.count(); ++waited_ms) {
        {
            std::lock_guard lock(mutex_);
            if (probeAnswered_) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    constexpr char kAnyKey = 'z';
    if (write(pty_.master, &kAnyKey, 1) != 1) throw std::runtime_error("our wire: cannot type a key");
    frontEnd_.NextKey();
    // Present has written everything before it returns, but the
    // pseudo-terminal hands it on later: a mark written after it comes out
    // after it.
    if (write(pty_.terminal, kMark.data(), kMark.size()) != static_cast<ssize_t>(kMark.size()))
        throw std::runtime_error("our wire: cannot write its mark");
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (const std::size_t at = output_.find(kMark); at != std::string::npos) {
                std::string bytes = output_.substr(0, at);
                output_.erase(0, at + kMark.size());
                AnswerPacing(bytes);
                return bytes;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void OurWire::AnswerPacing(const std::string& bytes) {
    // A frame that ends in DA1 is paced: the next one goes out once the
    // terminal has answered, so the answer is typed and waited for until
    // the front end can read it.
    constexpr std::string_view kDeviceQuery = "\x1b[c";
    if (!bytes.ends_with(kDeviceQuery) || bytes.size() == kDeviceQuery.size()) return;
    const std::string answer = AnswersOf(GraphicsMethod::Mosaic);
    if (write(pty_.master, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size()))
        throw std::runtime_error("our wire: cannot type the terminal's answer");
    pollfd typed{pty_.terminal, POLLIN, 0};
    poll(&typed, 1, 1000);
}

void OurWire::Drain() {
    char buffer[65536];
    while (!stopping_) {
        pollfd ready{pty_.master, POLLIN, 0};
        const bool readable = poll(&ready, 1, 1) > 0;
        const ssize_t count = readable ? read(pty_.master, buffer, sizeof buffer) : 0;
        std::lock_guard lock(mutex_);
        if (count > 0) output_.append(buffer, static_cast<std::size_t>(count));
        // The probe ends in DA1: its answers go back once it is read and the
        // link's round trip has passed.
        constexpr std::string_view kDeviceQuery = "\x1b[c";
        if (!probeRead_ && output_.find(kDeviceQuery) != std::string::npos) probeRead_ = std::chrono::steady_clock::now();
        if (!probeAnswered_ && probeRead_ && std::chrono::steady_clock::now() >= *probeRead_ + answerDelay_) {
            probeAnswered_ = true;
            if (write(pty_.master, probeAnswers_.data(), probeAnswers_.size()) !=
                static_cast<ssize_t>(probeAnswers_.size()))
                throw std::runtime_error("our wire: cannot type the terminal's answers");
        }
    }
}


}  // namespace duvo::bench
