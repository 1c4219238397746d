#pragma once

// `duvostat history`'s text listing: a heading naming the board, then one
// line a day with its calendar day, its date text and export's numeric
// columns, each right-aligned under its field name. Texts from the board
// are written as PC glyphs (see pc_text.h), so none can act on a terminal.

#include <span>
#include <string>

#include "programs/duvostat/history/history_store.h"

namespace duvo::stat {

std::string HistoryText(const HistoryBoard& board, std::span<const HistoryDay> days);

}  // namespace duvo::stat
