#pragma once

// `duvostat history`'s text listing, for people: a heading naming the board
// and counting its days, then three tables that each fit 80 columns (calls
// and messages, files, users by modem speed). Each table has a header row
// of the record screen's own labels, broken between words over as many
// lines as its columns need, a line a day or a period under it, with its
// calendar day or period first and activity as a percentage, and a line of
// totals. A listing of days says where days were never collected; one of
// periods counts them beside the days collected, and a period with none
// shows no values, not zeros. Texts from the board are written as PC
// glyphs in the text charset (see pc_text.h), so none can act on a
// terminal.
//
// The columns are as wide as their widest cell, so the rows are gone
// through once measured and once a table written. No pass holds more than
// one row, however long the history.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "programs/duvostat/history/history_periods.h"
#include "programs/duvostat/history/history_store.h"

namespace duvo::stat {

// The three tables, in the order they are written.
inline constexpr int kHistoryTextTables = 3;

// One line of a table: a day, a period or the totals.
struct HistoryTextRow {
    std::string label;  // shown as it is: ASCII, or PC glyphs already
    std::size_t labelWidth_cols = 0;
    const PeriodTotals* totals = nullptr;  // a period's or the listing's
    const DayRecord* record = nullptr;     // a day's
};

HistoryTextRow DayRow(const HistoryDay& day);
HistoryTextRow PeriodRow(const PeriodTotals& totals);
HistoryTextRow TotalRow(const PeriodTotals& totals);

class HistoryTextLayout {
public:
    // Days, or periods of `unit`, which add the columns of days collected
    // and missing.
    explicit HistoryTextLayout(PeriodUnit unit = PeriodUnit::Day, bool periods = false);
    // The first pass: each row of the listing, in any order.
    void Measure(const HistoryTextRow& row);
    // The heading, written once before the tables: the board's name and
    // what it counts, "25 days" or "25 days in 2 months", then its key.
    std::string Heading(const HistoryBoard& board, const std::string& counted) const;
    // Then, for each table, its title and header, and each row's line.
    std::string TableHead(int table) const;
    std::string Line(int table, const HistoryTextRow& row) const;

private:
    bool periods_;
    std::string_view labelTitle_;
    std::vector<std::vector<std::size_t>> widths_;  // a table's columns
};

// Between two days listed, the days never collected: "1994-03-06 to
// 1994-03-13: 8 days never collected".
std::string GapLine(const DayGap& gap);

// A line a board: its key, its name and its days, tab-separated.
std::string BoardListText(HistoryDatabase& database);


// Tenths of a percent as a percentage: 375 is "37.5%".
std::string PercentText(std::int64_t tenths);

// The whole listing, written a piece at a time to `out`. Each pass over
// the days or periods calls `forEach` once, which gives them in order.
using TextOut = std::function<void(const std::string&)>;
using DayPass = std::function<void(const std::function<void(const HistoryDay&)>&)>;
using PeriodPass = std::function<void(const std::function<void(const PeriodTotals&)>&)>;
void WriteDayText(const HistoryBoard& board, const DayPass& forEach, const TextOut& out);
// `undated`: the days left out for having no calendar day.
void WritePeriodText(const HistoryBoard& board, PeriodUnit unit, std::int64_t undated, const PeriodPass& forEach,
                     const TextOut& out);

// The whole listing of days already held.
std::string HistoryText(const HistoryBoard& board, std::span<const HistoryDay> days);

}  // namespace duvo::stat
