/*
 * Turns measured values into short cell texts, and rows of such texts into one Markdown table. The
 * number formatters choose a unit or a count of decimals from the size of the value. Rows carry
 * finished strings, so FormatTable only cleans each cell, fills the empty ones and joins them
 * under a fixed header.
 */
#include "bench/bench_table.h"

#include <array>
#include <cstdio>

namespace duvo::bench {
namespace {

std::string Format(const char* format, double value) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), format, value);
    return text.data();
}

const char* VerdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Holds: return "yes";
        case Verdict::Misses: return "**no**";
        case Verdict::NotMeasured: return "n/a";
    }
    return "n/a";
}

// A cell's text, with nothing in it that would end the cell early.
std::string Cell(const std::string& text) {
    std::string cell;
    for (char c : text) cell += c == '|' ? '/' : c;
    // A blank floor or ratio still shows as a filled cell.
    return cell.empty() ? "-" : cell;
}

}  // namespace

TableRow NotMeasuredRow(std::string measure, std::string reason, std::string goal) {
    return TableRow{std::move(measure), std::move(reason), "", "", "", std::move(goal), Verdict::NotMeasured};
}

Verdict VerdictOf(bool holds) { return holds ? Verdict::Holds : Verdict::Misses; }

std::string FormatTable(const std::vector<TableRow>& rows) {
    std::string table = "| Measure | Ours | Anchor | Floor | Ratio | Goal | Holds |\n";
    table += "|---|---:|---:|---:|---:|---|---|\n";
    for (const TableRow& row : rows) {
        table += "| " + Cell(row.measure) + " | " + Cell(row.ours) + " | " + Cell(row.anchor) + " | " +
                 Cell(row.floor) + " | " + Cell(row.ratio) + " | " + Cell(row.goal) + " | " +
                 VerdictText(row.verdict) + " |\n";
    }
    return table;
}

std::string FormatBytes(double bytes) {
    // The unit is 1000 bytes, not 1024: 9999 prints as "9999 B" and 12500 as "12.5 KB".
    if (bytes < 10000) return Format("%.0f B", bytes);
    return Format("%.1f KB", bytes / 1000);
}

// Small ratios get a third decimal, so 0.042 does not shrink to 0.04x.
std::string FormatRatio(double ratio) { return Format(ratio < 0.1 ? "%.3fx" : "%.2fx", ratio); }

std::string FormatMilliseconds(double milliseconds) {
    return Format(milliseconds < 10 ? "%.2f ms" : "%.1f ms", milliseconds);
}

}  // namespace duvo::bench
