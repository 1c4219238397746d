#include "programs/duvostat/history/history_text.h"

#include <algorithm>

#include "core/day_fields.h"
#include "programs/duvostat/pc_text.h"

namespace duvo::stat {

namespace {

// A row's cells as shown, each with its width: one column a PC character
// for the date text, one a byte for the rest, which are ASCII.
struct ShownCell {
    std::string text;
    std::size_t width_cols = 0;
};

ShownCell Ascii(std::string text) {
    const std::size_t width = text.size();
    return {std::move(text), width};
}

std::vector<ShownCell> HeadCells() {
    std::vector<ShownCell> cells = {Ascii("day"), Ascii("date")};
    for (const DayField& field : kDayFields) cells.push_back(Ascii(std::string(field.name)));
    return cells;
}

std::vector<ShownCell> DayCells(const HistoryDay& day) {
    const std::string_view date = day.record.Date();
    std::vector<ShownCell> cells = {Ascii(day.date ? IsoDateText(*day.date) : "-"),
                                    {PcTextForDisplay(date), date.size()}};
    for (const DayField& field : kDayFields) cells.push_back(Ascii(std::to_string(FieldValue(day.record, field))));
    return cells;
}

void Widen(std::vector<std::size_t>& widths, const std::vector<ShownCell>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], cells[i].width_cols);
}

// The first two columns are left-aligned, the numbers right-aligned.
std::string LineOf(const std::vector<ShownCell>& cells, const std::vector<std::size_t>& widths) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += "  ";
        const std::string padding(widths[i] - std::min(widths[i], cells[i].width_cols), ' ');
        line += i > 1 ? padding + cells[i].text : cells[i].text + padding;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + "\n";
}

}  // namespace

HistoryTextLayout::HistoryTextLayout() : widths_(HeadCells().size(), 0) { Widen(widths_, HeadCells()); }

void HistoryTextLayout::Measure(const HistoryDay& day) {
    Widen(widths_, DayCells(day));
    ++days_;
}

std::string HistoryTextLayout::Heading(const HistoryBoard& board) const {
    return PcTextForDisplay(board.name) + " (" + TerminalSafe(board.key) + "): " + std::to_string(days_) +
           (days_ == 1 ? " day\n" : " days\n") + LineOf(HeadCells(), widths_);
}

std::string HistoryTextLayout::Line(const HistoryDay& day) const { return LineOf(DayCells(day), widths_); }

std::string HistoryText(const HistoryBoard& board, std::span<const HistoryDay> days) {
    HistoryTextLayout layout;
    for (const HistoryDay& day : days) layout.Measure(day);
    std::string out = layout.Heading(board);
    for (const HistoryDay& day : days) out += layout.Line(day);
    return out;
}

}  // namespace duvo::stat
