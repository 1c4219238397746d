/*
 * Measures how duvoread behaves over slow, late-answering or silent terminals and turns the
 * timings and byte counts into table rows. Each measurement starts its own viewer in a
 * pseudo-terminal and puts a TerminalModel on the master side, which plays the terminal and
 * records what arrives and when. The helpers share one order: let the screen settle, note the time
 * or the byte count, type a key, let it settle again, then take the difference. A row sets that
 * result beside a comparison run or a computed floor and passes or fails it on a fixed limit.
 */
#include "bench/link_rows.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <string_view>
#include <thread>

#include "bench/child_process.h"
#include "tests/support/terminal_model.h"

namespace duvo::bench {
namespace {

namespace fs = std::filesystem;
using test::TerminalModel;
using std::chrono::milliseconds;

// Matches only a command whose first key is a=T, kitty's transmit-and-display action, so other
// graphics commands in the stream are not taken for a picture.
constexpr std::string_view kKittyImage = "\x1b_Ga=T,";
constexpr std::string_view kDeviceQuery = "\x1b[c";
// A serial line spends ten bits on a byte (start, eight data, stop), so 9600 baud carries 960
// bytes a second.
constexpr int kBaud9600_Bps = 960;
constexpr int kPresses = 30;
constexpr int kKeyGap_ms = 33;

// The viewer on an 80x25 pty of 8x16 cells, outside any multiplexer the
// bench itself may run in.
struct Viewer {
    // Outlives the destructor's body, so the master is still open there for the Ctrl-C and while
    // the child is waited for.
    Pty pty{80, 25, 640, 400};
    pid_t child = -1;

    Viewer(const fs::path& buildDir, const fs::path& boardDir) {
        // env replaces itself with duvoread, so the pid kept in child is the viewer's own and the
        // destructor's signal reaches it.
        child = StartChild(TerminalChild({"/usr/bin/env", "-u", "TMUX", "-u", "STY", (buildDir / "duvoread").string()},
                                         boardDir, pty));
    }
    ~Viewer() {
        // 0x03 is Ctrl-C, typed as a user would; SIGTERM is for when the pty no longer takes the
        // byte.
        if (write(pty.master, "\x03", 1) != 1) kill(child, SIGTERM);
        WaitForChild(child, 5000);
    }
};

// The result is in milliseconds with the fraction kept, whatever the name says; callers compare it
// directly with limits in ms.
double Seconds(TerminalModel::Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

TableRow ProbeRow(const fs::path& buildDir, const fs::path& boardDir, int delay_ms) {
    const std::string measure = "Probe answered after " + FormatMilliseconds(delay_ms) + ": title's picture";
    Viewer viewer(buildDir, boardDir);
    // Declared after the viewer, so it is destroyed first and has let go of the master before the
    // viewer's destructor types into it. The other measurements keep the same order.
    TerminalModel model(viewer.pty.master, {.kitty = true, .probeDelay_ms = delay_ms});
    const auto start = TerminalModel::Clock::now();
    // Waiting for quiet straight away could end too early: with a 600 ms delay, 500 ms of silence
    // may pass before the answer is even due.
    std::this_thread::sleep_until(start + milliseconds(delay_ms));
    model.WaitQuiet(500, 5000);
    const std::string bytes = model.Received();
    const std::size_t at = bytes.find(kKittyImage);
    if (at == std::string::npos) return NotMeasuredRow(measure, "no picture came", "picture shown");
    // The times run parallel to the received bytes, so the offset of the image command in the
    // stream also picks the moment its first byte came. With a 600 ms delay, a picture at 660 ms
    // gives 1.1, the highest ratio that passes.
    const double picture_ms = Seconds(model.ReceivedTimes()[at] - start);
    const double ratio = picture_ms / delay_ms;
    return TableRow{measure,
                    FormatMilliseconds(picture_ms),
                    "no picture (answer dropped after 500 ms)",
                    FormatMilliseconds(delay_ms) + " (the answer's delay)",
                    FormatRatio(ratio),
                    "picture shown, <= 1.1x the delay",
                    VerdictOf(ratio <= 1.1)};
}

struct HeldKey {
    std::size_t afterRelease = 0;
    double settled_ms = 0;
};

// Past the title, then Enter held on the record screen.
HeldKey HoldEnter(const fs::path& buildDir, const fs::path& boardDir, bool answers) {
    Viewer viewer(buildDir, boardDir);
    // A probe delay of -1 stands for a terminal that never answers, which gives the unpaced
    // comparison; 0 answers at once.
    TerminalModel model(viewer.pty.master,
                        {.kitty = false, .probeDelay_ms = answers ? 0 : -1, .bytesPerSecond = kBaud9600_Bps});
    model.WaitQuiet(500, 30000);
    model.Type("\r");
    model.WaitQuiet(500, 30000);
    const auto start = TerminalModel::Clock::now();
    // Presses are set at fixed offsets from start, not one after the other, so delays do not add
    // up. The last of the 30 falls at 29 x 33 = 957 ms, and that moment counts as the release.
    for (int i = 0; i < kPresses; ++i) model.TypeAt(start + milliseconds(kKeyGap_ms * i), "\r");
    const auto release = start + milliseconds(kKeyGap_ms * (kPresses - 1));
    std::this_thread::sleep_until(release);
    model.WaitQuiet(1000, 60000);
    return HeldKey{model.ReceivedSince(release), Seconds(model.LastReceived() - release)};
}

// What the viewer sends for `key`, on a fast link, after the keys `before`
// (each given time to settle); the pacing queries are not counted.
std::string BytesForKey(const fs::path& buildDir, const fs::path& boardDir, bool kitty, std::string_view before,
                        char key) {
    Viewer viewer(buildDir, boardDir);
    TerminalModel model(viewer.pty.master, {.kitty = kitty});
    model.WaitQuiet(300, 10000);
    for (char earlier : before) {
        model.Type(std::string(1, earlier));
        model.WaitQuiet(300, 10000);
    }
    // Taken only after the earlier keys have settled, since any byte still on its way would be
    // counted as part of this key's output.
    const std::size_t start = model.Received().size();
    model.Type(std::string(1, key));
    model.WaitQuiet(300, 10000);
    std::string bytes = model.Received().substr(start);
    // Each query found is cut out and the search starts again, so an output of 500 bytes with one
    // three-byte query counts as 497.
    for (std::size_t at; (at = bytes.find(kDeviceQuery)) != std::string::npos;) bytes.erase(at, kDeviceQuery.size());
    return bytes;
}

// One day's step on the record screen.
std::size_t OneDayStep(const fs::path& buildDir, const fs::path& boardDir) {
    // The first Enter leaves the title and the second already steps a day, so the third, which is
    // measured, is an ordinary step from one day to the next.
    return BytesForKey(buildDir, boardDir, false, "\r\r", '\r').size();
}

std::vector<TableRow> HeldKeyRows(const fs::path& buildDir, const fs::path& boardDir, int trials) {
    const std::size_t diff = OneDayStep(buildDir, boardDir);
    // The floor for the time: a step of 480 bytes needs 1000 x 480 / 960 = 500 ms on the wire, so
    // settling may take up to 600 ms at the 1.2x limit.
    const double diff_ms = 1000.0 * static_cast<double>(diff) / kBaud9600_Bps;
    // The phase of the frame on the wire at the release varies: the median
    // of a few runs.
    auto median = [&](bool answers) {
        std::vector<HeldKey> runs;
        for (int i = 0; i < trials; ++i) runs.push_back(HoldEnter(buildDir, boardDir, answers));
        // Runs are ranked by settling time alone, and the backlog reported is the one from that
        // same run, not a median of its own. Five trials pick the third run, four also the third
        // (the upper middle). At least one trial is needed, as the result is indexed from the
        // list.
        std::sort(runs.begin(), runs.end(), [](const HeldKey& a, const HeldKey& b) { return a.settled_ms < b.settled_ms; });
        return runs[runs.size() / 2];
    };
    const HeldKey paced = median(true);
    const HeldKey unpaced = median(false);
    const std::string held = "Held Enter, " + std::to_string(kPresses) + " presses at 9600 baud (median of " +
                             std::to_string(trials) + "): ";
    const double bytesRatio = static_cast<double>(paced.afterRelease) / static_cast<double>(diff);
    const double timeRatio = paced.settled_ms / diff_ms;
    return {
        TableRow{held + "backlog after release", FormatBytes(static_cast<double>(paced.afterRelease)),
                 FormatBytes(static_cast<double>(unpaced.afterRelease)) + " (unpaced)",
                 FormatBytes(static_cast<double>(diff)) + " (one day's step)", FormatRatio(bytesRatio),
                 "<= 1 step", VerdictOf(bytesRatio <= 1.0)},
        TableRow{held + "release to settled", FormatMilliseconds(paced.settled_ms),
                 FormatMilliseconds(unpaced.settled_ms) + " (unpaced)",
                 FormatMilliseconds(diff_ms) + " (one step's transfer)", FormatRatio(timeRatio), "<= 1.2x",
                 VerdictOf(timeRatio <= 1.2)},
    };
}

// The chart's bytes: with kitty known (ours), and as the mosaic alone.
std::string ChartBytes(const fs::path& buildDir, const fs::path& boardDir, bool kitty) {
    return BytesForKey(buildDir, boardDir, kitty, "\r", 'g');
}

// The bytes outside kitty's graphics commands (ESC _ G ... ESC \).
std::size_t BytesBesidePictures(std::string_view bytes) {
    // Sums the stretches between graphics commands: two bytes, a command, then one byte give 3. A
    // command without its terminator counts as picture to the end, so nothing after it is added.
    std::size_t beside = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t start = bytes.find("\x1b_G", at);
        if (start == std::string_view::npos) return beside + bytes.size() - at;
        beside += start - at;
        const std::size_t end = bytes.find("\x1b\\", start);
        if (end == std::string_view::npos) return beside;
        at = end + 2;
    }
    return beside;
}

TableRow HiddenBytesRow(const fs::path& buildDir, const fs::path& boardDir) {
    const std::string measure = "Chart under a kitty picture: bytes beside the picture";
    const std::string ours = ChartBytes(buildDir, boardDir, true);
    const std::string mosaic = ChartBytes(buildDir, boardDir, false);
    if (ours.find(kKittyImage) == std::string::npos) return NotMeasuredRow(measure, "no picture came", "no mosaic");
    const std::size_t beside = BytesBesidePictures(ours);
    // The verdict rests on the absolute 64 bytes; the ratio to the mosaic is only shown.
    return TableRow{measure,
                    FormatBytes(static_cast<double>(beside)) + " of " + FormatBytes(static_cast<double>(ours.size())),
                    FormatBytes(static_cast<double>(mosaic.size())) + " (the mosaic it hides)",
                    "",
                    FormatRatio(static_cast<double>(beside) / static_cast<double>(mosaic.size())),
                    "no mosaic cells (<= 64 B)",
                    VerdictOf(beside <= 64)};
}

// From the record screen, whose pacing answer the link lost, to the chart,
// 50 ms later: how long the chart's last byte takes after the key.
double ChartAfterALostAnswer_ms(const fs::path& buildDir, const fs::path& boardDir, bool kitty, bool lose) {
    Viewer viewer(buildDir, boardDir);
    TerminalModel model(viewer.pty.master, {.kitty = kitty});
    model.WaitQuiet(300, 10000);
    // Must come before the Enter, because the answer to be lost is the one to the record screen
    // that this key brings up.
    if (lose) model.LoseNextAnswer();
    model.Type("\r");
    // The key comes soon after the record screen: its answer is still owed.
    std::this_thread::sleep_for(milliseconds(50));
    const std::size_t before = model.Received().size();
    const auto start = TerminalModel::Clock::now();
    model.Type("g");
    // The chart may be held for seconds: its first byte is waited for, then
    // the rest.
    while (model.Received().size() == before && TerminalModel::Clock::now() - start < std::chrono::seconds(60))
        std::this_thread::sleep_for(milliseconds(5));
    model.WaitQuiet(300, 10000);
    return Seconds(model.LastReceived() - start);
}

TableRow LostAnswerRow(const fs::path& buildDir, const fs::path& boardDir, bool kitty) {
    const double lost = ChartAfterALostAnswer_ms(buildDir, boardDir, kitty, true);
    // The same steps with the answer delivered; it gives the row its comparison and has no part in
    // the verdict.
    const double answered = ChartAfterALostAnswer_ms(buildDir, boardDir, kitty, false);
    return TableRow{std::string("One lost DA1 answer: G -> chart (") + (kitty ? "kitty" : "mosaic") + ")",
                    FormatMilliseconds(lost),
                    FormatMilliseconds(answered) + " (nothing lost)",
                    "",
                    "",
                    "<= 500 ms",
                    VerdictOf(lost <= 500)};
}

// A terminal that answers the probe and no pacing query after it: how long
// the record screen's last byte takes after Enter on the title.
double RecordScreenWithoutLaterAnswers_ms(const fs::path& buildDir, const fs::path& boardDir, bool later) {
    Viewer viewer(buildDir, boardDir);
    // Despite the function's name, later = true makes the terminal answer every query, which is
    // how the comparison run is made.
    TerminalModel model(viewer.pty.master, {.kitty = false, .answersLater = later});
    model.WaitQuiet(300, 10000);
    const std::size_t before = model.Received().size();
    const auto start = TerminalModel::Clock::now();
    model.Type("\r");
    while (model.Received().size() == before && TerminalModel::Clock::now() - start < std::chrono::seconds(60))
        std::this_thread::sleep_for(milliseconds(5));
    model.WaitQuiet(300, 10000);
    return Seconds(model.LastReceived() - start);
}

TableRow SilentTerminalRow(const fs::path& buildDir, const fs::path& boardDir) {
    const double silent = RecordScreenWithoutLaterAnswers_ms(buildDir, boardDir, false);
    const double answering = RecordScreenWithoutLaterAnswers_ms(buildDir, boardDir, true);
    return TableRow{"Answers the probe only: Enter, title -> day 1 (mosaic)",
                    FormatMilliseconds(silent),
                    FormatMilliseconds(answering) + " (answers every query)",
                    "",
                    "",
                    "<= 1000 ms",
                    VerdictOf(silent <= 1000)};
}

}  // namespace

// Measurements run one after another, so no two viewers compete for the machine, and rows keep
// this order. With three trials 17 viewers are started: two per trial for the held key and eleven
// for the rest.
std::vector<TableRow> LinkRows(const fs::path& buildDir, const fs::path& boardDir, int trials) {
    std::vector<TableRow> rows;
    rows.push_back(ProbeRow(buildDir, boardDir, 600));
    rows.push_back(ProbeRow(buildDir, boardDir, 2000));
    for (TableRow& row : HeldKeyRows(buildDir, boardDir, trials)) rows.push_back(std::move(row));
    rows.push_back(HiddenBytesRow(buildDir, boardDir));
    rows.push_back(LostAnswerRow(buildDir, boardDir, false));
    rows.push_back(LostAnswerRow(buildDir, boardDir, true));
    rows.push_back(SilentTerminalRow(buildDir, boardDir));
    return rows;
}

}  // namespace duvo::bench
