#include "bench/start_time_rows.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "bench/child_process.h"

namespace duvo::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kStartTimeout_ms = 20000;
constexpr int kEndTimeout_ms = 5000;

using Measurement = std::function<std::optional<double>()>;

bool HasLine(const std::string& bytes) { return bytes.find('\n') != std::string::npos; }

struct Pipe {
    Pipe() {
        if (pipe2(fds, O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void CloseRead() {
        if (fds[0] >= 0) close(fds[0]);
        fds[0] = -1;
    }
    void CloseWrite() {
        if (fds[1] >= 0) close(fds[1]);
        fds[1] = -1;
    }
    int fds[2];
};

// A run of the bare program until its line arrives on `outputFd`'s pipe.
std::optional<double> BareOnPipe(const StartTimeSetup& setup) {
    Pipe output;
    const Clock::time_point start = Clock::now();
    ChildLaunch launch;
    launch.arguments = {(setup.benchDir / "bench-bare-process").string()};
    launch.folder = setup.boardDir;
    launch.outputFd = output.fds[1];
    const pid_t child = StartChild(launch);
    output.CloseWrite();
    std::string bytes;
    const bool arrived = ReadUntil(output.fds[0], bytes, kStartTimeout_ms, HasLine);
    const double elapsed_ms = MillisecondsSince(start);
    WaitForChild(child, kEndTimeout_ms);
    return arrived ? std::optional<double>(elapsed_ms) : std::nullopt;
}

// A run of duvoread-headless until its first frame file is in place: written
// whole under a name of its own, then renamed to its frame name.
std::optional<double> HeadlessFirstFrame(const StartTimeSetup& setup, const fs::path& program) {
    char folderTemplate[] = "/tmp/duvoread-bench-frames-XXXXXX";
    if (!mkdtemp(folderTemplate)) return std::nullopt;
    const fs::path folder = folderTemplate;
    const int notify = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(notify, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    Pipe keys;  // held open and empty: the program waits on the title screen
    const Clock::time_point start = Clock::now();
    ChildLaunch launch;
    launch.arguments = {program.string(), folder.string()};
    launch.folder = setup.boardDir;
    launch.inputFd = keys.fds[0];
    const pid_t child = StartChild(launch);
    keys.CloseRead();
    std::optional<double> elapsed_ms;
    while (!elapsed_ms && MillisecondsSince(start) < kStartTimeout_ms) {
        pollfd ready{notify, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        alignas(inotify_event) char buffer[4096];
        const ssize_t count = read(notify, buffer, sizeof buffer);
        for (ssize_t at = 0; at < count;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::string_view(event->name).starts_with("001.")) elapsed_ms = MillisecondsSince(start);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    keys.CloseWrite();  // the end of the keys ends the program
    WaitForChild(child, kEndTimeout_ms);
    close(notify);
    fs::remove_all(folder);
    return elapsed_ms;
}

// A run of a program in an 80x25 pseudo-terminal until `enough` holds for
// what it wrote (with no `enough`, for a second and a half, and `bytesOut`
// gets what it wrote); then Ctrl-C. The bench answers the graphics probe as
// soon as it reads it, with `answers`.
std::optional<double> OnPty(const StartTimeSetup& setup, const std::vector<std::string>& command,
                            const std::function<bool(const std::string&)>& enough, std::string* bytesOut = nullptr,
                            std::string_view answers = kPlainTerminalAnswers) {
    constexpr int kCalibration_ms = 1500;
    Pty pty(80, 25);
    const Clock::time_point start = Clock::now();
    const pid_t child = StartChild(TerminalChild(command, setup.boardDir, pty));
    std::string bytes;
    bool answered = false;
    const bool arrived = ReadUntil(pty.master, bytes, enough ? kStartTimeout_ms : kCalibration_ms, [&](const std::string& b) {
        AnswerDeviceAttributes(pty.master, b, answered, answers);
        return enough && enough(b);
    });
    const double elapsed_ms = MillisecondsSince(start);
    if (bytesOut) *bytesOut = bytes;
    if (write(pty.master, "\x03", 1) != 1) kill(child, SIGTERM);
    ReadUntilQuiet(pty.master, 100, 1000);
    WaitForChild(child, kEndTimeout_ms);
    return arrived ? std::optional<double>(elapsed_ms) : std::nullopt;
}

// A run of a window program until its first window-surface update, told by
// the preloaded library on fd 3.
std::optional<double> WindowFirstFrame(const StartTimeSetup& setup, const fs::path& program) {
    Pipe frames;
    const Clock::time_point start = Clock::now();
    ChildLaunch launch;
    launch.arguments = {program.string()};
    launch.folder = setup.boardDir;
    launch.extraFd = frames.fds[1];
    launch.environment = {"DISPLAY=" + *setup.xDisplay, "SDL_VIDEODRIVER=x11",
                        "LD_PRELOAD=" + (setup.benchDir / "libbench_frame_signal.so").string(),
                        "DUVO_BENCH_FRAME_FD=3"};
    const pid_t child = StartChild(launch);
    frames.CloseWrite();
    std::string bytes;
    const bool arrived =
        ReadUntil(frames.fds[0], bytes, kStartTimeout_ms, [](const std::string& told) { return !told.empty(); });
    const double elapsed_ms = MillisecondsSince(start);
    kill(child, SIGTERM);
    WaitForChild(child, kEndTimeout_ms);
    return arrived ? std::optional<double>(elapsed_ms) : std::nullopt;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs A and B in turn, `pairs` times after one pair to warm the caches.
TableRow Interleaved(const std::string& measure, const std::string& floorName, int pairs, double allowance,
                     const Measurement& ours, const Measurement& floor) {
    const std::string goal = "<= " + FormatRatio(allowance) + " floor";
    std::vector<double> oursTimes, floorTimes, ratios;
    for (int pair = 0; pair <= pairs; ++pair) {
        const std::optional<double> a = ours();
        const std::optional<double> b = floor();
        if (!a || !b) {
            std::fprintf(stderr, "bench: %s: %s did not show its first frame\n", measure.c_str(),
                         a ? floorName.c_str() : "the program");
            return NotMeasuredRow(measure, "no first frame", goal);
        }
        if (pair == 0) continue;
        oursTimes.push_back(*a);
        floorTimes.push_back(*b);
        ratios.push_back(*a / *b);
    }
    const double ratio = Median(ratios);
    return TableRow{measure,
                    FormatMilliseconds(Median(oursTimes)),
                    "",
                    FormatMilliseconds(Median(floorTimes)) + " (" + floorName + ")",
                    FormatRatio(ratio) + " (median of " + std::to_string(pairs) + " pairs)",
                    goal,
                    VerdictOf(ratio <= allowance)};
}

bool Executable(const fs::path& program) { return access(program.c_str(), X_OK) == 0; }

}  // namespace

std::vector<TableRow> StartTimeRows(const StartTimeSetup& setup) {
    std::vector<TableRow> rows;
    const fs::path headless = setup.buildDir / "duvoread-headless";
    const fs::path terminal = setup.buildDir / "duvoread";
    const fs::path window = setup.buildDir / "duvoread-window";
    const fs::path bare = setup.benchDir / "bench-bare-process";

    if (Executable(headless)) {
        rows.push_back(Interleaved("Start to first frame: headless", "bare process", setup.pairs, 2.0,
                                   [&] { return HeadlessFirstFrame(setup, headless); }, [&] { return BareOnPipe(setup); }));
    } else {
        rows.push_back(NotMeasuredRow("Start to first frame: headless", "n/a (not built)", "<= 2.00x floor"));
    }

    // The first frame in a terminal is the bytes the program sends before it
    // waits for Enter on the title: counted once, then awaited in each run.
    // The floor writes those same bytes, from a file, to the same kind of
    // pseudo-terminal. On a plain terminal they are the title's mosaic; on
    // kitty its picture.
    std::string firstFrame;
    std::size_t frame_bytes = 0;
    const fs::path frameFile = fs::temp_directory_path() / ("duvoread-bench-frame-" + std::to_string(getpid()));
    const auto whole = [&](const std::string& b) { return b.size() >= frame_bytes; };
    const std::pair<std::string_view, const char*> terminals[] = {{kPlainTerminalAnswers, ""},
                                                                  {kKittyAnswers, ", kitty"}};
    for (const auto& [answers, kind] : terminals) {
        const std::string measure = std::string("Start to first frame: terminal (pty)") + kind;
        std::string frame;
        if (Executable(terminal)) OnPty(setup, {terminal.string()}, nullptr, &frame, answers);
        // A DA1 asked once the probe's answer is in paces the next frame; it
        // waits for that answer (asked again when none comes) and is no part
        // of the first frame.
        constexpr std::string_view kPacingQuery = "\x1b[c";
        while (frame.ends_with(kPacingQuery) && frame.size() > kPacingQuery.size())
            frame.resize(frame.size() - kPacingQuery.size());
        frame_bytes = frame.size();
        if (frame_bytes == 0) {
            rows.push_back(NotMeasuredRow(measure, "n/a (not built)", "<= 2.00x floor"));
            continue;
        }
        std::FILE* file = std::fopen(frameFile.c_str(), "wb");
        const bool written = file && std::fwrite(frame.data(), 1, frame_bytes, file) == frame_bytes;
        if (file) std::fclose(file);
        if (!written) throw std::runtime_error("cannot write " + frameFile.string());
        rows.push_back(Interleaved(measure, "C program, same bytes", setup.pairs, 2.0,
                                   [&] { return OnPty(setup, {terminal.string()}, whole, nullptr, answers); },
                                   [&] { return OnPty(setup, {bare.string(), frameFile.string()}, whole); }));
        fs::remove(frameFile);
        if (*kind == '\0') firstFrame = frame;
    }
    frame_bytes = firstFrame.size();

    // Each linking side by side: the shared build's program against this
    // build's, in interleaved pairs.
    const fs::path sharedHeadless = setup.sharedBuildDir / "duvoread-headless";
    const fs::path sharedTerminal = setup.sharedBuildDir / "duvoread";
    constexpr double kSharedAllowance = 1.3;
    const std::string sharedGoal = "<= " + FormatRatio(kSharedAllowance) + " floor";
    if (Executable(headless) && Executable(sharedHeadless)) {
        rows.push_back(Interleaved("Start to first frame: headless, shared libraries", "static, as make links",
                                   setup.pairs, kSharedAllowance,
                                   [&] { return HeadlessFirstFrame(setup, sharedHeadless); },
                                   [&] { return HeadlessFirstFrame(setup, headless); }));
    } else {
        rows.push_back(NotMeasuredRow("Start to first frame: headless, shared libraries", "n/a (not built)", sharedGoal));
    }
    if (frame_bytes > 0 && Executable(sharedTerminal)) {
        rows.push_back(Interleaved("Start to first frame: terminal (pty), shared libraries", "static, as make links",
                                   setup.pairs, kSharedAllowance,
                                   [&] { return OnPty(setup, {sharedTerminal.string()}, whole); },
                                   [&] { return OnPty(setup, {terminal.string()}, whole); }));
    } else {
        rows.push_back(
            NotMeasuredRow("Start to first frame: terminal (pty), shared libraries", "n/a (not built)", sharedGoal));
    }

    const fs::path windowFloor = setup.benchDir / "bench-window-floor";
    if (Executable(window) && Executable(windowFloor) && setup.xDisplay) {
        rows.push_back(Interleaved("Start to first frame: window", "SDL_Init + one frame", setup.pairs, 1.3,
                                   [&] { return WindowFirstFrame(setup, window); },
                                   [&] { return WindowFirstFrame(setup, windowFloor); }));
    } else {
        rows.push_back(NotMeasuredRow("Start to first frame: window",
                                      setup.xDisplay ? "n/a (not built)" : "n/a (no X display)", "<= 1.30x floor"));
    }
    return rows;
}

}  // namespace duvo::bench
