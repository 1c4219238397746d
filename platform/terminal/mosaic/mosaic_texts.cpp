/*
 * Turns drawn texts into runs of grid cells in three passes over one list that stays in drawing
 * order. The first pass drops or clips texts, the second claims cells for those that fit at their
 * own position, and the third moves the rest to other rows. The last two share one occupancy
 * record, so the second must finish before the third, or a moved text could take a later text's
 * own place.
 */
#include "platform/terminal/mosaic/mosaic_texts.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>

namespace duvo {
namespace {

std::size_t CellIndex(int column, int row) { return static_cast<std::size_t>(row * kTextColumns + column); }

// The cell that holds the point.
int CellOf(int point_px) { return point_px / kGraphicsCell_px; }

// The cells of the 80x25 grid that placed texts cover, and those the texts
// must keep clear of.
class Occupancy {
public:
    explicit Occupancy(const CellSet& taken) : taken_(taken) {}

    // True if the run fits on `row` with a blank cell on either side.
    bool Fits(int column, int row, int length) const {
        // The range is one cell wider on each side, clamped to the grid: column 10 with length 5
        // checks 9 to 15.
        for (int c = std::max(column - 1, 0); c <= std::min(column + length, kTextColumns - 1); ++c) {
            if (texts_[CellIndex(c, row)]) return false;
        }
        // Only the run itself is checked here, so a text may directly adjoin a taken cell.
        for (int c = column; c < column + length; ++c) {
            if (taken_[CellIndex(c, row)]) return false;
        }
        return true;
    }

    void Take(int column, int row, int length) {
        for (int c = column; c < column + length; ++c) texts_[CellIndex(c, row)] = true;
    }

private:
    const CellSet& taken_;
    CellSet texts_;
};

}  // namespace

std::vector<PlacedText> PlaceTexts(std::span<const DrawnText> texts, const CellSet& taken) {
    std::vector<PlacedText> placed;
    // Parallel to `placed`; the cell row alone would lose the offset within the cell.
    std::vector<int> pointRows_px;  // each placed text's y, for moving it
    for (const DrawnText& text : texts) {
        const bool onFrame =
            text.x_px >= 0 && text.x_px < kFrameWidth_px && text.y_px >= 0 && text.y_px < kFrameHeight_px;
        if (!onFrame || text.text.empty()) continue;
        const int column = CellOf(text.x_px);
        // `column` is at most 79 here, so at least one character remains; x 600 gives column 75
        // and room for 5.
        const auto length = std::min<std::size_t>(text.text.size(), static_cast<std::size_t>(kTextColumns - column));
        placed.push_back(PlacedText{column, CellOf(text.y_px), std::string_view(text.text).substr(0, length),
                                    static_cast<std::uint8_t>(text.color % 16)});
        pointRows_px.push_back(text.y_px);
    }

    Occupancy occupancy(taken);
    std::vector<std::size_t> misfits;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        PlacedText& text = placed[i];
        const int length = static_cast<int>(text.text.size());
        if (occupancy.Fits(text.column, text.row, length)) {
            occupancy.Take(text.column, text.row, length);
        } else {
            misfits.push_back(i);
        }
    }

    for (std::size_t i : misfits) {
        PlacedText& text = placed[i];
        const int length = static_cast<int>(text.text.size());
        std::array<int, kTextRows> rows;
        std::iota(rows.begin(), rows.end(), 0);
        const int y_px = pointRows_px[i];
        // For y 12, rows 1 and 2 (tops 8 and 16) are both 4 away, so row 2 is tried first.
        std::stable_sort(rows.begin(), rows.end(), [y_px](int a, int b) {
            const int distanceA = std::abs(a * kGraphicsCell_px - y_px);
            const int distanceB = std::abs(b * kGraphicsCell_px - y_px);
            return distanceA != distanceB ? distanceA < distanceB : a > b;
        });
        const auto row =
            std::find_if(rows.begin(), rows.end(), [&](int r) { return occupancy.Fits(text.column, r, length); });
        if (row != rows.end()) text.row = *row;
        // Claimed even when no row fitted, so later misfits still keep clear of it.
        occupancy.Take(text.column, text.row, length);
    }
    return placed;
}

}  // namespace duvo
