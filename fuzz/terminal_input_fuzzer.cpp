// Any bytes a terminal sends, end to end through the terminal front end: its
// read loop, the graphics probe's answer parser and the key decoder
// together, as the viewer meets them at its first graphics screen.
//
// The first byte picks the terminal (its TERM, tmux or not, its size, a
// resize while keys arrive, a text screen before the graphics one); the
// rest is what the terminal sends, all at once as soon as the first screen
// has gone out (the answer to the probe travels while it does). The bytes
// wait in a socket whose far end is closed, so every read finds them and
// then the end of input: a run is the same every time and never waits for
// a timeout.
// The socket stands for the terminal: isatty says yes to it (and to the
// output, /dev/null) and the window size comes from the first byte. Raw
// mode cannot be set on a socket, so the front end goes on without it, as
// on a terminal whose modes cannot be read.
//
// What must hold:
//   - the keys are exactly those the probe and the decoder make of the
//     bytes on their own: the probe keeps the terminal's answers for the
//     whole run and hands on every other byte in order, and the decoder
//     turns what is left into keys; no answer becomes a key, and no key
//     typed while an answer is awaited is lost or doubled;
//   - no key comes from nothing (never more keys than bytes), the end of
//     input comes last and stays, also after Close;
//   - the sanitizers find nothing, and nothing hangs (a wait for ever with
//     the input at its end would show as a timeout).

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "fuzz/fuzz_script.h"
#include "platform/host/key_decoder.h"
#include "platform/pc_display.h"
#include "platform/terminal/pixels/terminal_answers.h"
#include "platform/terminal/session/terminal_environment.h"
#include "platform/terminal/terminal_front_end.h"

namespace {

// The descriptors that pass for the terminal, and the size it reports.
int fakeInputFd = -1;
int fakeOutputFd = -1;
winsize fakeSize{};

bool Fake(int fd) { return fd >= 0 && (fd == fakeInputFd || fd == fakeOutputFd); }

}  // namespace

// These replace the C library's for the whole program; every other
// descriptor gets the C library's answer.
extern "C" int isatty(int fd) noexcept {
    if (Fake(fd)) return 1;
    termios modes{};
    return tcgetattr(fd, &modes) == 0;
}

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (Fake(fd) && request == TIOCGWINSZ) {
        *static_cast<winsize*>(argument) = fakeSize;
        return 0;
    }
    return static_cast<int>(syscall(SYS_ioctl, fd, request, argument));
}

namespace duvo::fuzz {
namespace {

constexpr std::size_t kMaxInput_bytes = 4096;


struct TerminalKind {
    const char* term;
    const char* termProgram;
    bool tmux;
};
constexpr std::array<TerminalKind, 4> kKinds = {{
    {"xterm-256color", "", false},
    {"xterm-kitty", "", false},
    {"xterm-256color", "WezTerm", false},
    {"xterm-256color", "", true},
}};

// Sizes with their pixels: the picture's cell size comes from the terminal
// driver, as on most terminals. Its cells are 1x1 pixels, so a sixel
// picture is 80 x rows pixels: how the frame is scaled and encoded is not
// what this target is about (the mosaic target and the pixel tests see to
// that), and a picture of the frame's own size costs more than all the rest
// of a run. (Left to the probe's answer, an absurd cell size would make each
// run paint a picture of millions of pixels.)
constexpr std::array<winsize, 4> kSizes = {{
    {25, 80, 80, 25},
    {25, 80, 0, 0},  // no pixel size: the probe's answer gives the cell size
    {24, 80, 80, 24},  // the view of 24 rows
    {60, 200, 200, 60},
}};

// Keys the decoder makes of `bytes` alone, reading answers as the front end
// does (it asked at the start, only DA1 inside tmux): the front end, which
// takes the answers in the same pass for the whole run (the answers to the
// pacing queries too), must lose no key to them and make up none.
std::vector<KeyEvent> ReferenceKeys(std::span<const std::uint8_t> bytes) {
    KeyDecoder decoder(KeyDecoder::Mode::Terminal);
    std::vector<KeyEvent> keys;
    std::vector<TerminalAnswer> answers;
    for (const std::uint8_t byte : bytes) decoder.Feed(byte, keys, answers);
    decoder.Timeout(keys);
    return keys;
}

// A graphics screen with a text on black: what the picture is does not
// matter here (the mosaic target sees to that), and black is quick to paint.
const PcDisplay& GraphicsDisplay() {
    static const auto display = [] {
        auto made = std::make_unique<PcDisplay>();
        made->mode = DisplayMode::Graphics;
        made->drawnTexts.push_back(DrawnText{140, 60, 1, 3, 14, "Duvo Reader!"});
        return made;
    }();
    return *display;
}

// The front end takes every signal that would end the program, to give the
// terminal back first, among them the fuzzer's own: libFuzzer's timer is a
// SIGALRM each second, and the sanitizers catch SIGSEGV to report. Its
// handling of signals is tested elsewhere; here, once the front end has
// taken them (at its first Present, made before any byte arrives), they go
// back to the fuzzer, but for the repaint signals the run sends itself: all
// that the input drives then runs under libFuzzer's timer. SIGALRM waits,
// blocked, while they are the front end's; the other threads (libFuzzer's
// memory watch) never take it (LLVMFuzzerInitialize), so it always comes to
// this one.
//
// Only the signals the fuzzer and the sanitizers handle go back: where the
// action was the default, the front end's handler also ends the program by
// that signal. They are read once: the front end puts back what it found,
// so they are the same before every input.
class SignalsKept {
public:
    SignalsKept() {
        static const std::vector<std::pair<int, struct sigaction>> kept = [] {
            std::vector<std::pair<int, struct sigaction>> handled;
            for (int number = 1; number <= SIGRTMAX; ++number) {
                if (number == SIGWINCH || number == SIGCONT || number == SIGKILL || number == SIGSTOP) continue;
                struct sigaction action {};
                if (sigaction(number, nullptr, &action) == 0 && action.sa_handler != SIG_DFL)
                    handled.emplace_back(number, action);
            }
            return handled;
        }();
        kept_ = &kept;
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &alarm, &mask_);
    }
    SignalsKept(const SignalsKept&) = delete;
    SignalsKept& operator=(const SignalsKept&) = delete;

    // After the front end's first Present.
    void GiveBack() {
        if (givenBack_) return;
        givenBack_ = true;
        for (const auto& [number, action] : *kept_) sigaction(number, &action, nullptr);
        pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
    }
    ~SignalsKept() { GiveBack(); }

private:
    const std::vector<std::pair<int, struct sigaction>>* kept_ = nullptr;
    sigset_t mask_{};
    bool givenBack_ = false;
};

// SIGALRM, blocked here before libFuzzer starts its threads, is blocked in
// each of them; the fuzzing thread takes it again at its first input.
void BlockAlarm(int how) {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(how, &alarm, nullptr);
}

const PcDisplay& TextDisplay() {
    static const auto display = [] {
        auto made = std::make_unique<PcDisplay>();
        for (int column = 0; column < kTextColumns; ++column)
            made->Cell(column, 3) = TextCell{static_cast<std::uint8_t>('A' + column % 26), 0x1E};
        return made;
    }();
    return *display;
}

void Run(std::uint8_t choice, std::span<const std::uint8_t> bytes) {
    const TerminalKind& kind = kKinds[choice % 4];
    const bool textFirst = choice & 0x04;
    const bool resize = choice & 0x08;
    fakeSize = kSizes[(choice >> 4) % 4];
    const winsize resizedTo = kSizes[(choice >> 6) % 4];

    int ends[2];
    Require(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0, "socketpair");
    static const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    Require(devNull >= 0, "open /dev/null");
    fakeInputFd = ends[0];
    fakeOutputFd = devNull;

    TerminalEnvironment environment;
    environment.term = kind.term;
    environment.termProgram = kind.termProgram;
    environment.tmuxSet = kind.tmux;

    std::vector<KeyEvent> keys;
    {
        SignalsKept signals;
        TerminalFrontEnd frontEnd(ends[0], devNull, environment);
        // The first screen goes out while the terminal has said nothing yet;
        // then everything it sends is waiting, read by the second screen
        // where there is one, else by the key reads.
        frontEnd.Present(textFirst ? TextDisplay() : GraphicsDisplay());
        signals.GiveBack();
        Require(write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "fill the socket");
        close(ends[1]);
        if (textFirst) frontEnd.Present(GraphicsDisplay());
        if (resize) {
            fakeSize = resizedTo;
            raise(SIGWINCH);
        }
        for (;;) {
            const KeyEvent key = frontEnd.NextKey();
            if (key.kind == KeyEvent::Kind::EndOfInput) break;
            keys.push_back(key);
            Require(keys.size() <= bytes.size(), "more keys than bytes");
        }
        Require(frontEnd.NextKey() == KeyEvent::EndOfInput(), "a key after the end of input");
        frontEnd.Present(TextDisplay());
        frontEnd.Close();
        Require(frontEnd.NextKey() == KeyEvent::EndOfInput(), "a key after Close");
    }
    close(ends[0]);
    fakeInputFd = fakeOutputFd = -1;

    Require(keys == ReferenceKeys(bytes), "the keys are not what the decoder makes of the bytes");
}

}  // namespace
}  // namespace duvo::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    duvo::fuzz::BlockAlarm(SIG_BLOCK);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool alarmTaken = (duvo::fuzz::BlockAlarm(SIG_UNBLOCK), true);
    (void)alarmTaken;
    if (size == 0) return 0;
    duvo::fuzz::Run(data[0], std::span(data + 1, std::min(size - 1, duvo::fuzz::kMaxInput_bytes)));
    return 0;
}
