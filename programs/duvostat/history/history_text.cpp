#include "programs/duvostat/history/history_text.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "core/day_fields.h"
#include "programs/duvostat/pc_text.h"

namespace duvo::stat {

namespace {

// A row's cells as shown, each with its width: one column a PC character
// for a date text, one a byte for the rest, which are ASCII.
struct ShownCell {
    std::string text;
    std::size_t width_cols = 0;
};

ShownCell Ascii(std::string text) {
    const std::size_t width = text.size();
    return {std::move(text), width};
}

struct TableColumns {
    std::string_view title;
    std::vector<std::size_t> fields;  // indexes in kDayFields
};

std::size_t FieldIndex(std::size_t offset) { return static_cast<std::size_t>(DayFieldIndex(offset)); }

// The record screen's groups: what the day's callers did, the files they
// moved (the counts beside their kilobytes), and the speeds they came in at.
const std::array<TableColumns, kHistoryTextTables>& Tables() {
    static const std::array<TableColumns, kHistoryTextTables> tables = {
        TableColumns{"Calls and messages",
                     {FieldIndex(offsetof(DayRecord, percentActivity)), FieldIndex(offsetof(DayRecord, totalCalls)),
                      FieldIndex(offsetof(DayRecord, newUsers)), FieldIndex(offsetof(DayRecord, publicPosts)),
                      FieldIndex(offsetof(DayRecord, privatePosts)), FieldIndex(offsetof(DayRecord, sysopNotes))}},
        TableColumns{"Files",
                     {FieldIndex(offsetof(DayRecord, uploads)), FieldIndex(offsetof(DayRecord, downloads)),
                      FieldIndex(offsetof(DayRecord, kbUploaded)), FieldIndex(offsetof(DayRecord, kbDownloaded))}},
        TableColumns{"Users by modem speed",
                     {FieldIndex(offsetof(DayRecord, users300)), FieldIndex(offsetof(DayRecord, users1200)),
                      FieldIndex(offsetof(DayRecord, users2400)), FieldIndex(offsetof(DayRecord, users9600)),
                      FieldIndex(offsetof(DayRecord, usersOther))}},
    };
    return tables;
}

// The record screen's label without its arrow, one space between words:
// "300  bps --> " is "300 bps".
std::vector<std::string> LabelWords(const DayField& field) {
    std::string_view label = field.screenLabel;
    if (const std::size_t arrow = label.find("-->"); arrow != std::string_view::npos) label = label.substr(0, arrow);
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < label.size()) {
        const std::size_t start = label.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(label.find(' ', start), label.size());
        const std::string_view word = label.substr(start, end - start);
        // "#" and "K" say what the next word counts, so they stay on its line.
        if (!words.empty() && (words.back() == "#" || words.back() == "K")) {
            words.back() += " " + std::string(word);
        } else {
            words.emplace_back(word);
        }
        at = end;
    }
    return words;
}

// The label's words on as few lines of `width` as they go.
std::vector<std::string> LabelLines(const DayField& field, std::size_t width) {
    std::vector<std::string> lines;
    for (const std::string& word : LabelWords(field)) {
        if (!lines.empty() && lines.back().size() + 1 + word.size() <= width) {
            lines.back() += " " + word;
        } else {
            lines.push_back(word);
        }
    }
    return lines;
}

std::size_t LongestWord(const DayField& field) {
    std::size_t longest = 0;
    for (const std::string& word : LabelWords(field)) longest = std::max(longest, word.size());
    return longest;
}

constexpr std::string_view kDateLabel = "Date";

ShownCell DateCell(const HistoryDay& day) {
    if (day.date) return Ascii(IsoDateText(*day.date));
    const std::string_view text = day.record.Date();
    return {PcTextForDisplay(text), text.size()};
}

std::string CellText(const DayField& field, const DayRecord& record) {
    const std::int64_t value = FieldValue(record, field);
    return field.offset == offsetof(DayRecord, percentActivity) ? PercentText(value) : std::to_string(value);
}

// The first column is left-aligned, the numbers right-aligned.
std::string LineOf(const std::vector<ShownCell>& cells, const std::vector<std::size_t>& widths) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += "  ";
        const std::string padding(widths[i] - std::min(widths[i], cells[i].width_cols), ' ');
        line += i > 0 ? padding + cells[i].text : cells[i].text + padding;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + "\n";
}

std::vector<ShownCell> DayCells(int table, const HistoryDay& day) {
    std::vector<ShownCell> cells = {DateCell(day)};
    for (const std::size_t field : Tables()[table].fields) cells.push_back(Ascii(CellText(kDayFields[field], day.record)));
    return cells;
}

}  // namespace

std::string DayCount(std::int64_t days) { return std::to_string(days) + (days == 1 ? " day" : " days"); }

std::string PercentText(std::int64_t tenths) {
    const std::string sign = tenths < 0 ? "-" : "";
    const std::int64_t magnitude = std::llabs(tenths);
    return sign + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10) + "%";
}

HistoryTextLayout::HistoryTextLayout() {
    for (const TableColumns& table : Tables()) {
        std::vector<std::size_t> widths = {kDateLabel.size()};
        for (const std::size_t field : table.fields) widths.push_back(LongestWord(kDayFields[field]));
        widths_.push_back(std::move(widths));
    }
}

void HistoryTextLayout::Measure(const HistoryDay& day) {
    for (int table = 0; table < kHistoryTextTables; ++table) {
        const std::vector<ShownCell> cells = DayCells(table, day);
        for (std::size_t i = 0; i < cells.size(); ++i)
            widths_[table][i] = std::max(widths_[table][i], cells[i].width_cols);
    }
    ++days_;
}

std::string HistoryTextLayout::Heading(const HistoryBoard& board) const {
    return PcTextForDisplay(board.name) + " (" + TerminalSafe(board.key) + "): " +
           DayCount(static_cast<std::int64_t>(days_)) + "\n";
}

std::string HistoryTextLayout::TableHead(int table) const {
    const TableColumns& columns = Tables()[table];
    const std::vector<std::size_t>& widths = widths_[table];
    std::vector<std::vector<std::string>> labels;
    std::size_t lines = 1;
    for (std::size_t i = 0; i < columns.fields.size(); ++i) {
        labels.push_back(LabelLines(kDayFields[columns.fields[i]], widths[i + 1]));
        lines = std::max(lines, labels.back().size());
    }
    // The labels stand on the numbers: a short one on the header's last line.
    std::string out = "\n" + std::string(columns.title) + "\n";
    for (std::size_t line = 0; line < lines; ++line) {
        std::vector<ShownCell> cells = {Ascii(line + 1 == lines ? std::string(kDateLabel) : "")};
        for (const std::vector<std::string>& label : labels) {
            const std::size_t blank = lines - label.size();
            cells.push_back(Ascii(line < blank ? "" : label[line - blank]));
        }
        out += LineOf(cells, widths);
    }
    return out;
}

std::string HistoryTextLayout::Line(int table, const HistoryDay& day) const {
    return LineOf(DayCells(table, day), widths_[table]);
}

std::string HistoryText(const HistoryBoard& board, std::span<const HistoryDay> days) {
    HistoryTextLayout layout;
    for (const HistoryDay& day : days) layout.Measure(day);
    std::string out = layout.Heading(board);
    for (int table = 0; table < kHistoryTextTables; ++table) {
        out += layout.TableHead(table);
        for (const HistoryDay& day : days) out += layout.Line(table, day);
    }
    return out;
}

}  // namespace duvo::stat
