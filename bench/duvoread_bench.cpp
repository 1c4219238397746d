// duvoread-bench: measures the programs of this build against their anchors
// and floors, and prints one table (Markdown) on standard output. Details,
// and anything that went wrong, go to standard error.
//
//   duvoread-bench [--quick | --bytes | --links | --history | --start]
//
// --quick runs fewer start-up pairs and shorter benchmarks: for trying the
// bench, not for the numbers. --bytes gives only the rows of bytes on the
// wire, which no timing moves: a change that must leave the terminal's
// output alone compares them before and after. --links gives only the rows
// of slow and distant links, --history those of the history, --start those
// of the start to the first frame.

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <vector>

#include "bench/bench_table.h"
#include "bench/door_rows.h"
#include "bench/draw_cost_rows.h"
#include "bench/graphics_rows.h"
#include "bench/link_rows.h"
#include "bench/history_rows.h"
#include "bench/peak_memory_rows.h"
#include "bench/session_screens.h"
#include "bench/start_time_rows.h"
#include "bench/terminal_wire_rows.h"
#include "bench/x_display.h"

namespace {

namespace fs = std::filesystem;
using namespace duvo::bench;

const fs::path kBuildDir = DUVO_BUILD_DIR;
const fs::path kBenchDir = DUVO_BENCH_DIR;
const fs::path kBoardDir = kBuildDir / "demo";
// The programs linked as the Debian package links them, built beside this
// build by scripts/run-bench.
const fs::path kSharedBuildDir = kBuildDir.string() + "-shared";

void Append(std::vector<TableRow>& rows, const std::vector<TableRow>& more) {
    rows.insert(rows.end(), more.begin(), more.end());
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc == 2 && std::strcmp(argv[1], "--quick") == 0;
    const bool bytesOnly = argc == 2 && std::strcmp(argv[1], "--bytes") == 0;
    const bool linksOnly = argc == 2 && std::strcmp(argv[1], "--links") == 0;
    const bool historyOnly = argc == 2 && std::strcmp(argv[1], "--history") == 0;
    const bool startOnly = argc == 2 && std::strcmp(argv[1], "--start") == 0;
    if (argc > 2 || (argc == 2 && !quick && !bytesOnly && !linksOnly && !historyOnly && !startOnly)) {
        std::fprintf(stderr, "usage: duvoread-bench [--quick | --bytes | --links | --history | --start]\n");
        return 2;
    }
    std::vector<TableRow> rows;
    try {
        if (linksOnly) {
            std::fputs(FormatTable(LinkRows(kBuildDir, kBoardDir, 1)).c_str(), stdout);
            return 0;
        }
        if (startOnly) {
            const XDisplay xDisplay;
            std::fputs(FormatTable(StartTimeRows({kBuildDir, kBenchDir, kBoardDir, xDisplay.Name(), 21, kSharedBuildDir}))
                           .c_str(),
                       stdout);
            return 0;
        }
        if (historyOnly) {
            std::fputs(FormatTable(HistoryRows(kBuildDir, 5)).c_str(), stdout);
            return 0;
        }
        std::fprintf(stderr, "bench: bytes on the wire\n");
        const SessionScreens session = RecordSession(kBoardDir);
        Append(rows, TerminalWireRows(session));
        std::fprintf(stderr, "bench: graphics bytes\n");
        Append(rows, GraphicsRows(session));
        std::fprintf(stderr, "bench: the door's bytes\n");
        Append(rows, DoorBytesRows(session));
        if (bytesOnly) {
            std::fputs(FormatTable(rows).c_str(), stdout);
            return 0;
        }
        std::fprintf(stderr, "bench: slow and distant links\n");
        Append(rows, LinkRows(kBuildDir, kBoardDir, quick ? 1 : 3));
        Append(rows, DoorSlowLineRows(session));
        std::fprintf(stderr, "bench: draw cost\n");
        Append(rows, DrawCostRows(quick ? 0.05 : 0.5));
        const XDisplay xDisplay;
        if (!xDisplay.Name()) std::fprintf(stderr, "bench: no Xvfb, so no window rows\n");
        std::fprintf(stderr, "bench: start to first frame\n");
        Append(rows, StartTimeRows({kBuildDir, kBenchDir, kBoardDir, xDisplay.Name(), quick ? 3 : 21, kSharedBuildDir}));
        std::fprintf(stderr, "bench: peak memory\n");
        Append(rows, PeakMemoryRows({kBuildDir, kBenchDir, kBoardDir, xDisplay.Name()}));
        std::fprintf(stderr, "bench: history\n");
        Append(rows, HistoryRows(kBuildDir, quick ? 3 : 11));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "duvoread-bench: %s\n", error.what());
        return 1;
    }
    std::fputs(FormatTable(rows).c_str(), stdout);
    return 0;
}
