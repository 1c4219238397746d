#pragma once

// Starting the programs under measurement, and the clock they are timed by.
//
// Every child is one this process started; it is waited for, and ended by
// its own id only. Standard streams not given are /dev/null.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace duvo::bench {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start);

struct ChildLaunch {
    std::vector<std::string> arguments;  // arguments[0] is the program's path
    std::filesystem::path folder = ".";
    int inputFd = -1;
    int outputFd = -1;
    int errorFd = -1;
    int extraFd = -1;  // given to the child as its fd 3
    // The input is a terminal that becomes the child's controlling terminal,
    // in a session of its own, as a shell would start it.
    bool ownTerminal = false;
    std::vector<std::string> environment;  // "NAME=value" added to ours
};

// The child's id; throws std::runtime_error if it cannot be started.
pid_t StartChild(const ChildLaunch& launch);

// Waits up to `timeout_ms` for the child to end, then kills it. The exit code,
// or 128 + the signal that ended it.
int WaitForChild(pid_t child, int timeout_ms);

// A pseudo-terminal of the given size: the child gets `terminal`, the bench
// plays the user and the screen on `master`.
struct Pty {
    // The pixel size, if given, is what the terminal reports for its cells.
    Pty(int columns, int rows, int width_px = 0, int height_px = 0);
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int master = -1;
    int terminal = -1;
};

// A child on the pseudo-terminal's terminal side, as a shell in a terminal
// of the xterm kind would start it.
ChildLaunch TerminalChild(std::vector<std::string> arguments, const std::filesystem::path& folder, const Pty& pty);

// What a terminal with neither kitty graphics nor sixel answers to the
// viewer's graphics probe, and what kitty answers.
inline constexpr std::string_view kPlainTerminalAnswers = "\x1b[?62;22c";
inline constexpr std::string_view kKittyAnswers = "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c";

// Plays the terminal's part for the viewer's graphics probe: once `output`
// (what the program wrote so far) holds the DA1 query, answers it on
// `master` with `answers`.
void AnswerDeviceAttributes(int master, const std::string& output, bool& answered,
                            std::string_view answers = kPlainTerminalAnswers);

// Reads what the fd has until `enough` says the bytes so far are enough, or
// `timeout_ms` passes, or the fd ends. Returns whether it was enough.
bool ReadUntil(int fd, std::string& bytes, int timeout_ms, const std::function<bool(const std::string&)>& enough);

// Reads until nothing more comes for `quiet_ms` (after at least one byte, or
// `timeout_ms` in all). Returns the bytes.
std::string ReadUntilQuiet(int fd, int quiet_ms, int timeout_ms);

}  // namespace duvo::bench
