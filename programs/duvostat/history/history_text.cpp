#include "programs/duvostat/history/history_text.h"

#include <algorithm>
#include <vector>

#include "core/day_fields.h"
#include "programs/duvostat/pc_text.h"

namespace duvo::stat {

namespace {

// Width in characters of UTF-8 text whose every character takes one cell.
std::size_t Cells(const std::string& utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void Pad(std::string& line, const std::string& cell, std::size_t width, bool right) {
    const std::string padding(width - std::min(width, Cells(cell)), ' ');
    line += right ? padding + cell : cell + padding;
}

}  // namespace

std::string HistoryText(const HistoryBoard& board, std::span<const HistoryDay> days) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> heads = {"day", "date"};
    for (const DayField& field : kDayFields) heads.emplace_back(field.name);
    rows.push_back(heads);
    for (const HistoryDay& day : days) {
        std::vector<std::string> row = {day.date ? IsoDateText(*day.date) : "-", PcTextToUtf8(day.record.Date())};
        for (const DayField& field : kDayFields) row.push_back(std::to_string(FieldValue(day.record, field)));
        rows.push_back(std::move(row));
    }
    std::vector<std::size_t> widths(heads.size(), 0);
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Cells(row[i]));
    }

    std::string out = PcTextToUtf8(board.name) + " (" + TerminalSafe(board.key) + "): " + std::to_string(days.size()) +
                      (days.size() == 1 ? " day\n" : " days\n");
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) line += "  ";
            Pad(line, row[i], widths[i], i > 1);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    return out;
}

}  // namespace duvo::stat
