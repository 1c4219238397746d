#include "core/driver.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/day_table.h"
#include "platform/program_halt.h"
#include "platform/safe_text.h"

namespace duvo {

void RunBrowser(PcPlatform& platform, ProgramState& state, const ViewerScreens& screens) {
    state.config = LoadConfiguration();
    state.dayTable = LoadDayTable(state.config);
    // The record screen's path line shows the table's whole name: the old
    // program appended it to the configured path itself.
    state.config.dataPath.Assign(DayTableFileName(state.config.dataPath.View()));
    state.currentDay = 1;
    state.running = true;
    state.graphics = GraphicsSelection{};

    screens.showTitleScreen(platform, state.graphics);

    while (state.running) {
        screens.drawRecordScreen(platform.console, state.dayTable.Day(state.currentDay), state.config);
        const std::uint8_t key = platform.console.ReadKey();
        if (key == 'X' || key == 'x') {
            state.running = false;
        } else if (key == 'G' || key == 'g') {
            screens.showActivityChart(platform, state.graphics, state.dayTable, state.currentDay,
                                      state.config.dayCount);
        } else {
            state.currentDay = NextDay(state.currentDay, state.config.dayCount);
        }
    }
}

namespace {

// The text in rows of at most `width` characters, broken at spaces; a word
// longer than a row is cut.
std::vector<std::string_view> WrappedRows(std::string_view text, std::size_t width) {
    std::vector<std::string_view> rows;
    while (text.size() > width) {
        std::size_t cut = text.rfind(' ', width);
        if (cut == std::string_view::npos || cut == 0) cut = width;
        rows.push_back(text.substr(0, cut));
        text.remove_prefix(cut);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    if (!text.empty()) rows.push_back(text);
    return rows;
}

void ShowReportUntilKey(PcPlatform& platform, std::string_view report, std::string_view wordsLine,
                        std::string_view note) {
    while (!report.empty() && (report.back() == '\n' || report.back() == '\r')) report.remove_suffix(1);
    try {
        platform.console.WriteText(report);
        platform.console.EndLine();
        // The words and the note under the DOS line, wrapped between words;
        // a row stops short of the last column, where the console would
        // already move on to the next line.
        for (const std::string_view text : {wordsLine, note}) {
            for (const std::string_view row : WrappedRows(text, static_cast<std::size_t>(kTextColumns - 1))) {
                platform.console.WriteText(row);
                platform.console.EndLine();
            }
        }
        platform.console.Present();
        // Any key, a close or the end of input ends the wait alike; the exit
        // code stays the report's.
        platform.console.Front().NextKey();
    } catch (const ProgramHalt&) {
        // No screen to wait on (no display): standard output has the report.
    }
}

}  // namespace

std::string FailureLine(std::string_view program, std::string_view words) {
    if (words.empty()) return {};
    std::string folder = ".";
    if (char current[4096]; ::getcwd(current, sizeof current) != nullptr) folder = current;
    // Every byte from outside (a file name, the folder's) is escaped, so
    // the line never acts on the terminal that shows it; a backslash too,
    // so that \xHH is always an escape, and in the folder a quote.
    return TerminalSafeText(std::string(program) + ": " + std::string(words), NonAscii::Escaped, "\\") +
           "; to check the board: cd '" + TerminalSafeText(folder, NonAscii::Escaped, "\\'") + "' && duvostat check";
}

int RunViewer(FrontEnd& frontEnd, const ViewerScreens& screens, ReportDisplay reportDisplay,
              std::string_view screenNote) {
    // The state is large only by the day table; it lives here for the run.
    PcPlatform platform(frontEnd);
    ProgramState state;
    int exitCode = 0;
    std::string report;
    std::string wordsLine;
    try {
        RegisterGraphicsResources(platform.graphics, platform.console);
        RunBrowser(platform, state, screens);
        // The last record screen stays visible, the cursor on row 25.
        platform.console.Present();
    } catch (const ProgramHalt& halt) {
        exitCode = halt.exitCode;
        report = halt.report;
        wordsLine = FailureLine(program_invocation_short_name, halt.words);
        // A stop whose message went to the console (Ctrl-Break, a graphics
        // error) must show it; a file failure leaves the terminal untouched.
        if (report.empty()) platform.console.Present();
        else if (reportDisplay == ReportDisplay::StandardOutputAndScreen) ShowReportUntilKey(platform, report, wordsLine, screenNote);
    }
    frontEnd.Close();
    if (!report.empty()) {
        std::fwrite(report.data(), 1, report.size(), stdout);
        std::fflush(stdout);
    }
    if (!wordsLine.empty()) std::fprintf(stderr, "%s\n", wordsLine.c_str());
    return exitCode;
}

}  // namespace duvo
