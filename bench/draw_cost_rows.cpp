/*
 * Runs the registered Google Benchmark cases inside this process and turns their times into table
 * rows. A reporter collects the time per iteration by benchmark name instead of printing it, and
 * DrawCostRows then looks up each name it expects and compares the time with one frame at 60 Hz.
 */
#include "bench/draw_cost_rows.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace duvo::bench {
namespace {

constexpr double kFrame_ns = 1e9 / 60;
// Far below a frame: a tenth of it leaves the rest for the device.
constexpr double kFrameShare = 0.1;

// Keeps each benchmark's real time per iteration, in nanoseconds.
class CollectingReporter : public benchmark::BenchmarkReporter {
public:
    // Returning false would make the library skip the runs.
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // The multiplier is units per second, 1e6 for microseconds: 250 us becomes 250 / 1e6 *
            // 1e9 = 250000 ns.
            times_ns[run.benchmark_name()] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        }
    }

    std::map<std::string, double> times_ns;
};

}  // namespace

std::vector<TableRow> DrawCostRows(double minTime_s) {
    std::string minTime = "--benchmark_min_time=" + std::to_string(minTime_s);
    // Initialize takes mutable char pointers, so the arguments are arrays and not literals.
    char program[] = "duvoread-bench";
    char* arguments[] = {program, minTime.data(), nullptr};
    int count = 2;
    benchmark::Initialize(&count, arguments);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::vector<TableRow> rows;
    // The first name must equal the one given to BENCHMARK, or the row says "did not run".
    const std::pair<const char*, const char*> benchmarks[] = {
        {"RecordScreen", "Draw: record screen"},
        {"TitleScreen", "Draw: title screen"},
        {"ActivityChart", "Draw: activity chart"},
        {"FloodFill640x20", "Draw: 640x20 flood fill"},
        {"ChartAsTerminalCells", "Draw: chart as terminal mosaic cells"},
    };
    for (const auto& [name, measure] : benchmarks) {
        const auto found = reporter.times_ns.find(name);
        if (found == reporter.times_ns.end()) {
            rows.push_back(NotMeasuredRow(measure, "did not run", "<= 0.1 frame"));
            continue;
        }
        // For example, 500000 ns is 0.03 of a 16666667 ns frame, which holds against 0.1.
        const double share = found->second / kFrame_ns;
        char ours[32];
        std::snprintf(ours, sizeof ours, "%.1f us", found->second / 1000);
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.4f frame", share);
        rows.push_back(TableRow{measure, ours, "", "16.7 ms (60 Hz frame)", ratio, "<= 0.1 frame",
                                VerdictOf(share <= kFrameShare)});
    }
    return rows;
}

}  // namespace duvo::bench
