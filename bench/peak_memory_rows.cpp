/*
 * Runs the terminal and window programs through a scripted key session under /usr/bin/time, and
 * turns the peak memory it reports into table rows with a verdict. Each session starts its child,
 * waits for a screen to settle before sending the next key, waits for the child to end, then reads
 * and removes a temporary report file. A floor program is run the same way without keys, and its
 * peak is shown beside the session's without affecting the verdict. A missing tool, program or
 * display gives a row marked as not measured instead of a failure.
 */
#include "bench/peak_memory_rows.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "bench/child_process.h"

namespace duvo::bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTimeProgram = "/usr/bin/time";
constexpr int kScreenTimeout_ms = 10000;
// A screen counts as finished after this long without output, so the value must exceed the gaps
// within one screen; every key press costs at least this wait.
constexpr int kQuiet_ms = 300;

// Both fields stay -1 when no report could be read. RowOf takes a negative peak as "not measured",
// so a default Report also serves as the failure result.
struct Report {
    long peak_kbytes = -1;
    int exitStatus = -1;
};

// The two lines of /usr/bin/time -v that matter here.
Report ReadTimeReport(const fs::path& file) {
    Report report;
    std::ifstream in(file);
    std::string line;
    const std::string peak = "Maximum resident set size (kbytes): ";
    const std::string status = "Exit status: ";
    while (std::getline(in, line)) {
        // Searching within the line copes with the indentation that time -v puts before each
        // entry.
        if (const std::size_t at = line.find(peak); at != std::string::npos)
            report.peak_kbytes = std::atol(line.c_str() + at + peak.size());
        if (const std::size_t at = line.find(status); at != std::string::npos)
            report.exitStatus = std::atoi(line.c_str() + at + status.size());
    }
    return report;
}

// The process id keeps two benches running at once from sharing a report; within one bench the
// runs follow each other and each removes its file.
fs::path ReportFile(const char* name) { return fs::temp_directory_path() / (std::string(name) + std::to_string(getpid())); }

Report TerminalSession(const PeakMemorySetup& setup) {
    const fs::path reportFile = ReportFile("duvoread-bench-time-");
    Pty pty(80, 25);
    // With -o the report goes to a file, so it does not mix with the screen output on the
    // pseudo-terminal.
    ChildLaunch launch = TerminalChild({kTimeProgram, "-v", "-o", reportFile.string(), (setup.buildDir / "duvoread").string()},
                                   setup.boardDir, pty);
    const pid_t child = StartChild(launch);
    // The title, after the graphics probe that the bench answers.
    std::string title;
    bool answered = false;
    // The callback never reports success, so this reads on for the whole second, which gives the
    // title time to appear after the probe is answered.
    ReadUntil(pty.master, title, 1000, [&](const std::string& bytes) {
        AnswerDeviceAttributes(pty.master, bytes, answered);
        return false;
    });
    // Raw mode: Enter comes as a carriage return.
    for (const char* key : {"\r", "\r", "g", "\r", "x"}) {
        if (write(pty.master, key, 1) != 1) break;
        ReadUntilQuiet(pty.master, kQuiet_ms, kScreenTimeout_ms);
    }
    // The child is the time program, which writes its report only after the measured program has
    // ended, so the wait must come before the read.
    WaitForChild(child, kScreenTimeout_ms);
    const Report report = ReadTimeReport(reportFile);
    fs::remove(reportFile);
    return report;
}

// Runs xdotool with the arguments; its first line of output.
std::string Xdotool(const std::string& display, std::vector<std::string> arguments) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) return {};
    arguments.insert(arguments.begin(), "/usr/bin/xdotool");
    ChildLaunch launch;
    launch.arguments = arguments;
    launch.folder = "/";
    launch.outputFd = output[1];
    launch.environment = {"DISPLAY=" + display};
    const pid_t child = StartChild(launch);
    // The parent's copy of the write end must go, or the read below would not see end of file when
    // xdotool exits without printing a line.
    close(output[1]);
    std::string line;
    ReadUntil(output[0], line, kScreenTimeout_ms, [](const std::string& bytes) { return bytes.find('\n') != std::string::npos; });
    close(output[0]);
    WaitForChild(child, kScreenTimeout_ms);
    // With no newline, find gives npos and substr keeps the whole text; no output at all gives an
    // empty string, which WindowSession takes as no window found.
    return line.substr(0, line.find('\n'));
}

// Waits for the next frame the preloaded library tells of, then for the
// frames to stop (the cursor's blink aside, a screen is one or two frames).
void AwaitFrames(int frames) { ReadUntilQuiet(frames, kQuiet_ms, kScreenTimeout_ms); }

Report WindowSession(const PeakMemorySetup& setup) {
    const fs::path reportFile = ReportFile("duvoread-bench-window-time-");
    int frames[2];
    if (pipe2(frames, O_CLOEXEC) != 0) return {};
    ChildLaunch launch;
    launch.arguments = {kTimeProgram, "-v", "-o", reportFile.string(), (setup.buildDir / "duvoread-window").string()};
    launch.folder = setup.boardDir;
    // The child gets the pipe's write end as descriptor 3, the number that DUVO_BENCH_FRAME_FD
    // names below.
    launch.extraFd = frames[1];
    launch.environment = {"DISPLAY=" + *setup.xDisplay, "SDL_VIDEODRIVER=x11",
                        "LD_PRELOAD=" + (setup.benchDir / "libbench_frame_signal.so").string(),
                        "DUVO_BENCH_FRAME_FD=3"};
    const pid_t child = StartChild(launch);
    close(frames[1]);
    AwaitFrames(frames[0]);
    // The title is "DuvoRead", or "DuvoRead — " and the board's name.
    const std::string window = Xdotool(*setup.xDisplay, {"search", "--sync", "--name", "^DuvoRead"});
    if (!window.empty()) {
        // The key commands name no window, so xdotool sends them to whichever has the focus; this
        // must come before the first key.
        Xdotool(*setup.xDisplay, {"windowfocus", "--sync", window});
        for (const char* key : {"Return", "Return", "g", "Return", "x"}) {
            Xdotool(*setup.xDisplay, {"key", key});
            AwaitFrames(frames[0]);
        }
    }
    if (WaitForChild(child, kScreenTimeout_ms) != 0) kill(child, SIGTERM);
    close(frames[0]);
    const Report report = ReadTimeReport(reportFile);
    fs::remove(reportFile);
    return report;
}

// A floor program's peak, run to its end under /usr/bin/time.
Report FloorRun(const PeakMemorySetup& setup, std::vector<std::string> program, bool onDisplay) {
    const fs::path reportFile = ReportFile("duvoread-bench-floor-time-");
    ChildLaunch launch;
    launch.arguments = {kTimeProgram, "-v", "-o", reportFile.string()};
    // Everything after time's own options is the command to measure, so arguments such as --once
    // reach the floor program.
    launch.arguments.insert(launch.arguments.end(), program.begin(), program.end());
    launch.folder = setup.boardDir;
    if (onDisplay) launch.environment = {"DISPLAY=" + *setup.xDisplay, "SDL_VIDEODRIVER=x11"};
    WaitForChild(StartChild(launch), kScreenTimeout_ms);
    const Report report = ReadTimeReport(reportFile);
    fs::remove(reportFile);
    return report;
}

std::string Megabytes(long kbytes) {
    // /usr/bin/time's kbytes are KiB; the goals are in MB of 10^6 bytes.
    char text[48];
    // For example, 9000 KiB is 9216000 bytes and prints as "9.2 MB".
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(kbytes) * 1024 / 1e6);
    return text;
}

TableRow RowOf(const std::string& measure, const Report& report, double limit_mb, const Report& floor,
               const std::string& floorName) {
    const std::string goal = "< " + std::to_string(static_cast<int>(limit_mb)) + " MB";
    if (report.peak_kbytes < 0) return NotMeasuredRow(measure, "no report from " + std::string(kTimeProgram), goal);
    // The verdict uses this unrounded value: with a limit of 10, 9765 KiB (9.99936 MB) passes and
    // 9766 KiB (10.000384 MB) does not, though both print as "10.0 MB".
    const double peak_mb = static_cast<double>(report.peak_kbytes) * 1024 / 1e6;
    const std::string ours = Megabytes(report.peak_kbytes);
    const std::string floorText = floor.peak_kbytes < 0 ? "" : Megabytes(floor.peak_kbytes) + " (" + floorName + ")";
    // A session cut short may have missed the screens that need the most memory, so its peak is
    // shown but not judged.
    if (report.exitStatus != 0) {
        std::fprintf(stderr, "bench: %s: the session ended with exit status %d, not 0 after X\n", measure.c_str(),
                     report.exitStatus);
        return TableRow{measure, ours + " (session did not finish)", "", floorText, "", goal, Verdict::NotMeasured};
    }
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.2f of the limit", peak_mb / limit_mb);
    return TableRow{measure, ours, "", floorText, ratio, goal, VerdictOf(peak_mb < limit_mb)};
}

}  // namespace

std::vector<TableRow> PeakMemoryRows(const PeakMemorySetup& setup) {
    std::vector<TableRow> rows;
    const bool timeThere = access(kTimeProgram, X_OK) == 0;
    if (timeThere && access((setup.buildDir / "duvoread").c_str(), X_OK) == 0) {
        rows.push_back(RowOf("Peak RSS: terminal program", TerminalSession(setup), 10,
                             FloorRun(setup, {(setup.benchDir / "bench-bare-process").string()}, false),
                             "bare process"));
    } else {
        rows.push_back(NotMeasuredRow("Peak RSS: terminal program", timeThere ? "n/a (not built)" : "n/a (no /usr/bin/time)",
                                      "< 10 MB"));
    }
    // The library is loaded into the program, not executed by itself, so read permission is what
    // is checked.
    const bool windowThere = access((setup.buildDir / "duvoread-window").c_str(), X_OK) == 0 &&
                             access((setup.benchDir / "libbench_frame_signal.so").c_str(), R_OK) == 0;
    // WindowSession and FloorRun dereference xDisplay unchecked, so this test has to stay ahead of
    // both calls.
    if (timeThere && windowThere && setup.xDisplay && access("/usr/bin/xdotool", X_OK) == 0) {
        rows.push_back(RowOf("Peak RSS: window program", WindowSession(setup), 20,
                             FloorRun(setup, {(setup.benchDir / "bench-window-floor").string(), "--once"}, true),
                             "SDL_Init + one frame"));
    } else {
        rows.push_back(NotMeasuredRow("Peak RSS: window program",
                                      windowThere ? "n/a (no Xvfb, xdotool or time)" : "n/a (not built)", "< 20 MB"));
    }
    return rows;
}

}  // namespace duvo::bench
