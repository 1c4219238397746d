#pragma once

// `duvostat history`'s text listing: a heading naming the board, then one
// line a day with its calendar day, its date text and export's numeric
// columns, each right-aligned under its field name. Texts from the board
// are written as PC glyphs in the text charset (see pc_text.h), so none can
// act on a terminal.
//
// The columns are as wide as their widest cell, so the days are gone
// through twice: once measured, once written. Neither pass holds more than
// one day, however long the history.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "programs/duvostat/history/history_store.h"

namespace duvo::stat {

class HistoryTextLayout {
public:
    HistoryTextLayout();
    // The first pass: each day of the listing, in any order.
    void Measure(const HistoryDay& day);
    // The second: the heading and the header row, then each day's line.
    std::string Heading(const HistoryBoard& board) const;
    std::string Line(const HistoryDay& day) const;

private:
    std::vector<std::size_t> widths_;
    std::size_t days_ = 0;
};

// The whole listing of days already held.
std::string HistoryText(const HistoryBoard& board, std::span<const HistoryDay> days);

}  // namespace duvo::stat
