#pragma once

// `duvostat history`'s text listing, for people: a heading naming the board
// and counting its days, then the days in three tables that each fit 80
// columns (calls and messages, files, users by modem speed). Each table
// has a header row of the record screen's own labels, broken between words
// over as many lines as its columns need, and a line a day under it, with
// the calendar day first and activity as a percentage. Texts from the
// board are written as PC glyphs in the text charset (see pc_text.h), so
// none can act on a terminal.
//
// The columns are as wide as their widest cell, so the days are gone
// through once measured and once a table written. No pass holds more than
// one day, however long the history.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "programs/duvostat/history/history_store.h"

namespace duvo::stat {

// The three tables, in the order they are written.
inline constexpr int kHistoryTextTables = 3;

class HistoryTextLayout {
public:
    HistoryTextLayout();
    // The first pass: each day of the listing, in any order.
    void Measure(const HistoryDay& day);
    // The heading, written once before the tables.
    std::string Heading(const HistoryBoard& board) const;
    // Then, for each table, its title and header, and each day's line.
    std::string TableHead(int table) const;
    std::string Line(int table, const HistoryDay& day) const;

private:
    std::vector<std::vector<std::size_t>> widths_;  // a table's columns
    std::size_t days_ = 0;
};

// "1 day", "2 days".
std::string DayCount(std::int64_t days);

// Tenths of a percent as a percentage: 375 is "37.5%".
std::string PercentText(std::int64_t tenths);

// The whole listing of days already held.
std::string HistoryText(const HistoryBoard& board, std::span<const HistoryDay> days);

}  // namespace duvo::stat
