#pragma once

// The one table `make bench` prints: a Markdown table, so that it reads in a
// terminal and pastes into the documentation unchanged.

#include <string>
#include <vector>

namespace duvo::bench {

enum class Verdict { Holds, Misses, NotMeasured };

struct TableRow {
    std::string measure;
    std::string ours;
    std::string anchor;
    std::string floor;
    std::string ratio;
    std::string goal;
    Verdict verdict = Verdict::NotMeasured;
};

// A row that could not be measured, with the reason in the Ours column.
TableRow NotMeasuredRow(std::string measure, std::string reason, std::string goal);

Verdict VerdictOf(bool holds);

std::string FormatTable(const std::vector<TableRow>& rows);

// "1234 B", "12.5 KB"; "1.23x"; "4.5 ms".
std::string FormatBytes(double bytes);
std::string FormatRatio(double ratio);
std::string FormatMilliseconds(double milliseconds);

}  // namespace duvo::bench
