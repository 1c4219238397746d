#pragma once

// Fitting the 640x200 frame into fewer than 25 cell rows, for a terminal
// with fewer rows (tmux or screen with a status line, a small window).
//
// The cell rows that hold texts (and the console's own characters) are kept
// whole, 8 pixel rows each, so the texts keep their rows and stay apart; the
// runs of cell rows between them share the rows that are left, in proportion
// to their height (every run keeps at least half its rows, so no pixel row
// is ever squeezed past two into one). A run first leaves out its plain
// rows, lowest first: those whose pixel rows all repeat the one above them
// (the black between the chart's values and its bars, the second cell of a
// title frame), so what is left shows exactly as on 25 rows. What a run must
// still lose is squeezed evenly over it, so the chart's bars keep their
// proportions to each other.
//
// Every source pixel row goes wholly to one result row, the one its middle
// falls in; a result row takes one or two. Where two differ at a pixel, the
// one that is a line there (unlike the pixel beyond it on its side) wins,
// and the other only shortens its run by a row: so a line one pixel thin is
// never lost. Where both or neither are such lines, the brighter colour
// wins, as it does to the eye in a fine pattern of two colours.

#include <array>
#include <bitset>
#include <optional>
#include <vector>

#include "platform/terminal/cells/terminal_cells.h"

namespace duvo {

class RowSqueeze {
public:
    // The squeeze of the picture's 25 cell rows into `rows` (1-25) keeping
    // `kept` whole; nothing when it cannot be done that way (too few rows
    // left for the runs between the kept rows).
    static std::optional<RowSqueeze> Fit(const GraphicsFrame& picture, const std::bitset<kTextRows>& kept, int rows);
    // The fewest rows Fit can squeeze into.
    static int LeastRows(const std::bitset<kTextRows>& kept);

    int Rows() const { return rows_; }
    // The result's cell row that shows cell row `row` of the frame: for a
    // kept row, all of it; else the one its middle falls in.
    int CellRowOf(int row) const { return cellRowOf_[static_cast<std::size_t>(row)]; }
    // The frame squeezed into its first 8 x Rows() pixel rows; the rows
    // below are black.
    GraphicsFrame Squeeze(const GraphicsFrame& frame) const;

private:
    int rows_ = kTextRows;
    // The source pixel rows shown, top to bottom; for each result pixel row,
    // the first of them it takes, and whether it takes the next one too.
    std::vector<int> order_;
    std::vector<int> firstIndex_;
    std::vector<bool> takesTwo_;
    std::array<int, kTextRows> cellRowOf_{};
};

}  // namespace duvo
