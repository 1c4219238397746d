/*
 * Writes a board's history as aligned plain text, either a row a day or a row a period, split into
 * several tables of fields. The rows are gone through more than once: a first pass lets
 * HistoryTextLayout widen its columns to the longest cell and adds up the total, then one pass for
 * each table prints it. Measuring must therefore be finished before the first table head is
 * written, and the pass function given by the caller must yield the same rows each time. DayRow,
 * PeriodRow and TotalRow bring both kinds of row into one shape, from which RowCells makes the
 * cells.
 */
#include "programs/duvostat/history/history_text.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "core/day_fields.h"
#include "programs/duvostat/pc_text.h"

namespace duvo::stat {

namespace {

// A row's cells as shown, each with its width: one column a PC character
// for a date text, one a byte for the rest, which are ASCII.
struct ShownCell {
    std::string text;
    // Kept apart from text.size(), because a PC character outside ASCII takes several bytes in
    // UTF-8 but one column. Padding goes by this number.
    std::size_t width_cols = 0;
};

ShownCell Ascii(std::string text) {
    // Taken before the move, after which the size of `text` can no longer be relied on.
    const std::size_t width = text.size();
    return {std::move(text), width};
}

struct TableColumns {
    std::string_view title;
    std::vector<std::size_t> fields;  // indexes in kDayFields
};

// Finds a field by its place in DayRecord, so the tables below do not depend on the order of
// kDayFields.
std::size_t FieldIndex(std::size_t offset) { return static_cast<std::size_t>(DayFieldIndex(offset)); }

// The record screen's groups: what the day's callers did, the files they
// moved (the counts beside their kilobytes), and the speeds they came in at.
const std::array<TableColumns, kHistoryTextTables>& Tables() {
    // Built at the first call and shared from then on. The order of the fields is the order of the
    // columns, for ColumnLabels and RowCells alike.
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
std::vector<std::string> LabelWords(std::string_view label) {
    if (const std::size_t arrow = label.find("-->"); arrow != std::string_view::npos) label = label.substr(0, arrow);
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < label.size()) {
        const std::size_t start = label.find_first_not_of(' ', at);
        // Only spaces are left, as before an arrow that was cut off.
        if (start == std::string_view::npos) break;
        // The last word has no space after it; find then gives npos, and min brings that back to
        // the label's end.
        const std::size_t end = std::min(label.find(' ', start), label.size());
        const std::string_view word = label.substr(start, end - start);
        // "#" and "K" say what the next word counts, so they stay on its line.
        if (!words.empty() && (words.back() == "#" || words.back() == "K")) {
            // Takes in one word only: "# New Users" gives "# New" and "Users", since after the
            // joining the last entry is no longer "#" alone.
            words.back() += " " + std::string(word);
        } else {
            words.emplace_back(word);
        }
        at = end;
    }
    return words;
}

// The label's words on as few lines of `width` as they go.
std::vector<std::string> LabelLines(std::string_view label, std::size_t width) {
    // Fills each line before starting the next. "300 bps" takes one line at width 7 and two at
    // width 5. A word longer than the width still gets a line, uncut.
    std::vector<std::string> lines;
    for (const std::string& word : LabelWords(label)) {
        if (!lines.empty() && lines.back().size() + 1 + word.size() <= width) {
            lines.back() += " " + word;
        } else {
            lines.push_back(word);
        }
    }
    return lines;
}

// The least width a column can have without a word of its heading sticking out. A "#" or "K"
// joined to its next word counts as one word here.
std::size_t LongestWord(std::string_view label) {
    std::size_t longest = 0;
    for (const std::string& word : LabelWords(label)) longest = std::max(longest, word.size());
    return longest;
}

// The columns of a table: the label, the counts of a period's days, then
// the fields.
constexpr std::array<std::string_view, 2> kPeriodColumns = {"Days", "Missing"};

// Must name the columns in the order in which RowCells fills them, less the row's label. That
// label is column 0 of the widths, so the heading at index i here belongs to width i + 1. The
// period counts stand in the first table only.
std::vector<std::string_view> ColumnLabels(int table, bool periods) {
    std::vector<std::string_view> labels;
    if (periods && table == 0) labels.assign(kPeriodColumns.begin(), kPeriodColumns.end());
    for (const std::size_t field : Tables()[table].fields) labels.push_back(kDayFields[field].screenLabel);
    return labels;
}

std::string CellText(const DayField& field, std::optional<std::int64_t> value) {
    // A dash keeps "no value" apart from a count of 0.
    if (!value) return "-";
    return field.offset == offsetof(DayRecord, percentActivity) ? PercentText(*value) : std::to_string(*value);
}

// A row carries either a record or totals, as the three row makers set it, and without a record
// the totals are read unchecked. A row with neither must not come here.
std::vector<ShownCell> RowCells(int table, bool periods, const HistoryTextRow& row) {
    std::vector<ShownCell> cells = {{row.label, row.labelWidth_cols}};
    if (periods && table == 0) {
        cells.push_back(Ascii(row.totals ? std::to_string(row.totals->days) : ""));
        cells.push_back(Ascii(row.totals ? std::to_string(row.totals->missing) : ""));
    }
    for (const std::size_t field : Tables()[table].fields) {
        const DayField& described = kDayFields[field];
        cells.push_back(Ascii(CellText(described, row.record ? std::optional(FieldValue(*row.record, described))
                                                             : row.totals->Value(described))));
    }
    return cells;
}

// The first column is left-aligned, the numbers right-aligned, two spaces
// apart, or one when totals of a long history would pass 80 columns.
std::string LineOf(const std::vector<ShownCell>& cells, const std::vector<std::size_t>& widths) {
    // Reckoned from the widths alone, so a table's header and all its rows choose the same
    // spacing. Seven columns adding up to 70 would take 82 with two spaces between them, so they
    // get one and take 76.
    std::size_t width = 2 * (widths.size() - 1);
    for (const std::size_t column : widths) width += column;
    const std::string_view separator = width > 80 ? " " : "  ";
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += separator;
        // The min keeps the unsigned subtraction from wrapping round when a cell is wider than its
        // column; such a cell gets no padding and pushes the rest to the right.
        const std::string padding(widths[i] - std::min(widths[i], cells[i].width_cols), ' ');
        line += i > 0 ? padding + cells[i].text : cells[i].text + padding;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + "\n";
}

std::string_view LabelTitle(PeriodUnit unit) {
    switch (unit) {
        case PeriodUnit::Day: return "Date";
        case PeriodUnit::Week: return "Week";
        case PeriodUnit::Month: return "Month";
        case PeriodUnit::Year: break;
    }
    return "Year";
}

// Also a lower bound for the first column's width, set when the layout is made.
constexpr std::string_view kTotalLabel = "Total";

}  // namespace

// The row points at the day's record and does not copy it, so it must be used before the day is
// gone or filled again by the next visit.
HistoryTextRow DayRow(const HistoryDay& day) {
    if (day.date) {
        std::string date = IsoDateText(*day.date);
        const std::size_t width = date.size();
        return {std::move(date), width, nullptr, &day.record};
    }
    // The width is the length of the raw PC text, one byte a column; the converted text may be
    // longer in bytes.
    const std::string_view text = day.record.Date();
    return {PcTextForDisplay(text), text.size(), nullptr, &day.record};
}

// As with DayRow, the totals are only pointed at and must outlive the row.
HistoryTextRow PeriodRow(const PeriodTotals& totals) {
    return {totals.period.label, totals.period.label.size(), &totals, nullptr};
}

HistoryTextRow TotalRow(const PeriodTotals& totals) {
    return {std::string(kTotalLabel), kTotalLabel.size(), &totals, nullptr};
}

// One line a board, with the key, name and number of days separated by tabs, and no padding. The
// count takes in every day, dated or not, at the cost of one query a board.
std::string BoardListText(HistoryDatabase& database) {
    std::string out;
    for (const HistoryBoard& board : ListBoards(database)) {
        out += TerminalSafe(board.key) + "\t" + PcTextForDisplay(board.name) + "\t" +
               DayCount(CountDays(database, board, {})) + "\n";
    }
    return out;
}


// The sign is written apart, because -5 / 10 is 0 and would lose it: -5 gives "-0.5%", and 1234
// gives "123.4%".
std::string PercentText(std::int64_t tenths) {
    const std::string sign = tenths < 0 ? "-" : "";
    const std::int64_t magnitude = std::llabs(tenths);
    return sign + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10) + "%";
}

std::string GapLine(const DayGap& gap) {
    // A gap of one day is shown by its single date, without "to".
    const std::string days = IsoDateText(gap.first) + (gap.Days() == 1 ? "" : " to " + IsoDateText(gap.last));
    return days + ": " + DayCount(gap.Days()) + " never collected\n";
}

HistoryTextLayout::HistoryTextLayout(PeriodUnit unit, bool periods) : periods_(periods), labelTitle_(LabelTitle(unit)) {
    for (int table = 0; table < kHistoryTextTables; ++table) {
        // Each column starts wide enough for its heading, and the first for both its title and the
        // total's label. Measure only ever widens them, so these stay the least widths.
        std::vector<std::size_t> widths = {std::max(labelTitle_.size(), kTotalLabel.size())};
        for (const std::string_view label : ColumnLabels(table, periods_)) widths.push_back(LongestWord(label));
        widths_.push_back(std::move(widths));
    }
}

// Has to see each row, the total included, before TableHead or Line is called. A table head
// written earlier would not line up with rows that widen a column later.
void HistoryTextLayout::Measure(const HistoryTextRow& row) {
    for (int table = 0; table < kHistoryTextTables; ++table) {
        const std::vector<ShownCell> cells = RowCells(table, periods_, row);
        for (std::size_t i = 0; i < cells.size(); ++i)
            widths_[table][i] = std::max(widths_[table][i], cells[i].width_cols);
    }
}

std::string HistoryTextLayout::Heading(const HistoryBoard& board, const std::string& counted) const {
    // The key on a line of its own: a board's path is often long.
    return PcTextForDisplay(board.name) + ": " + counted + "\n" + TerminalSafe(board.key) + "\n";
}

std::string HistoryTextLayout::TableHead(int table) const {
    const std::vector<std::size_t>& widths = widths_[table];
    std::vector<std::vector<std::string>> labels;
    std::size_t lines = 1;
    const std::vector<std::string_view> columnLabels = ColumnLabels(table, periods_);
    for (std::size_t i = 0; i < columnLabels.size(); ++i) {
        // Column 0 is the row's label, hence i + 1. The wider the numbers have made a column, the
        // fewer lines its label needs.
        labels.push_back(LabelLines(columnLabels[i], widths[i + 1]));
        lines = std::max(lines, labels.back().size());
    }
    // The labels stand on the numbers: a short one on the header's last line.
    std::string out = "\n" + std::string(Tables()[table].title) + "\n";
    for (std::size_t line = 0; line < lines; ++line) {
        std::vector<ShownCell> cells = {Ascii(line + 1 == lines ? std::string(labelTitle_) : "")};
        for (const std::vector<std::string>& label : labels) {
            const std::size_t blank = lines - label.size();
            cells.push_back(Ascii(line < blank ? "" : label[line - blank]));
        }
        out += LineOf(cells, widths);
    }
    return out;
}

std::string HistoryTextLayout::Line(int table, const HistoryTextRow& row) const {
    return LineOf(RowCells(table, periods_, row), widths_[table]);
}

// Calls `forEach` once to measure and once more for each table, so it must give the same days in
// the same order each time. Only the widths and the sums are kept between passes, not the days.
void WriteDayText(const HistoryBoard& board, const DayPass& forEach, const TextOut& out) {
    HistoryTextLayout layout;
    PeriodTotals total;
    forEach([&](const HistoryDay& day) {
        layout.Measure(DayRow(day));
        total.Add(day.record);
    });
    // A total of one day would only say it again.
    const bool withTotal = total.days > 1;
    // Measured after the pass, when the sums are complete: they can be wider than any single day's
    // numbers.
    if (withTotal) layout.Measure(TotalRow(total));
    out(layout.Heading(board, DayCount(total.days)));
    for (int table = 0; table < kHistoryTextTables; ++table) {
        out(layout.TableHead(table));
        // Begins anew with each table, so every table shows its own gap lines.
        std::optional<long> previous;
        forEach([&](const HistoryDay& day) {
            if (day.date) {
                const long number = DayNumber(*day.date);
                // After the 4th, a row for the 7th differs by 3, and a line for the 5th to the 6th
                // goes in before it. Days without a date neither cause such a line nor change
                // `previous`.
                if (previous && number - *previous > 1) {
                    out(GapLine({DateOfDayNumber(*previous + 1), DateOfDayNumber(number - 1)}));
                }
                previous = number;
            }
            out(layout.Line(table, DayRow(day)));
        });
        if (withTotal) out(layout.Line(table, TotalRow(total)));
    }
}

// Like WriteDayText, runs `forEach` once to measure and once for each table. The undated days come
// as a bare number, since they belong to no period and appear only in the heading.
void WritePeriodText(const HistoryBoard& board, PeriodUnit unit, std::int64_t undated, const PeriodPass& forEach,
                     const TextOut& out) {
    HistoryTextLayout layout(unit, true);
    PeriodTotals total;
    long periods = 0;
    forEach([&](const PeriodTotals& period) {
        layout.Measure(PeriodRow(period));
        total.Add(period);
        ++periods;
    });
    // The total is measured and printed even for a single period, unlike in a listing of days.
    layout.Measure(TotalRow(total));
    // Builds, for example, "40 days in 2 months, 21 never collected; 1 day without a calendar day
    // left out". The last two parts appear only when their counts are above 0. A unit other than
    // week or month reads as "year".
    std::string counted = DayCount(total.days) + " in " + std::to_string(periods) + " " +
                          std::string(unit == PeriodUnit::Week ? "week" : unit == PeriodUnit::Month ? "month" : "year") +
                          (periods == 1 ? "" : "s");
    if (total.missing > 0) counted += ", " + std::to_string(total.missing) + " never collected";
    if (undated > 0) counted += "; " + DayCount(undated) + " without a calendar day left out";
    out(layout.Heading(board, counted));
    for (int table = 0; table < kHistoryTextTables; ++table) {
        out(layout.TableHead(table));
        forEach([&](const PeriodTotals& period) { out(layout.Line(table, PeriodRow(period))); });
        out(layout.Line(table, TotalRow(total)));
    }
}

// A span can be gone through as often as WriteDayText needs, so the same writer serves for days
// already in memory; the pieces are joined in the order they are written.
std::string HistoryText(const HistoryBoard& board, std::span<const HistoryDay> days) {
    std::string text;
    WriteDayText(
        board,
        [&](const std::function<void(const HistoryDay&)>& visit) {
            for (const HistoryDay& day : days) visit(day);
        },
        [&](const std::string& piece) { text += piece; });
    return text;
}

}  // namespace duvo::stat
