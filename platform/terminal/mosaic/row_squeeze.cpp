#include "platform/terminal/mosaic/row_squeeze.h"

#include <algorithm>

#include "platform/terminal/mosaic/mosaic_search.h"

namespace duvo {
namespace {

// A run of cell rows that are not kept, and how many result rows it gets.
struct Run {
    int first = 0;
    int length = 0;
    int rows = 0;
};

int Least(const Run& run) { return (run.length + 1) / 2; }

// The runs of rows not kept, top to bottom.
std::vector<Run> RunsBetween(const std::bitset<kTextRows>& kept) {
    std::vector<Run> runs;
    for (int row = 0; row < kTextRows; ++row) {
        if (kept[static_cast<std::size_t>(row)]) continue;
        if (runs.empty() || runs.back().first + runs.back().length != row) runs.push_back(Run{row, 0, 0});
        ++runs.back().length;
    }
    return runs;
}

// The pixel where two source rows meet in one result row: the one that is a
// line here wins over one whose run merely goes on beyond it. `above` and
// `below` are the pixels beyond the pair, or nothing at the frame's edge
// (where a pixel counts as a line: its run ends there).
std::uint8_t Merged(std::uint8_t upper, std::uint8_t lower, const std::uint8_t* above, const std::uint8_t* below) {
    if (upper == lower) return upper;
    const bool upperIsLine = !above || *above != upper;
    const bool lowerIsLine = !below || *below != lower;
    if (upperIsLine != lowerIsLine) return upperIsLine ? upper : lower;
    return Brighter(lower & 0x0F, upper & 0x0F) ? lower : upper;
}

// A cell row whose pixel rows are all the same as the one above it: leaving
// it out loses nothing.
bool Plain(const GraphicsFrame& picture, int row) {
    if (row == 0) return false;
    const auto above = picture.begin() + static_cast<std::ptrdiff_t>(row * kGraphicsCell_px - 1) * kFrameWidth_px;
    for (int y = 0; y < kGraphicsCell_px; ++y)
        if (!std::equal(above, above + kFrameWidth_px, above + static_cast<std::ptrdiff_t>(y + 1) * kFrameWidth_px))
            return false;
    return true;
}

}  // namespace

std::optional<RowSqueeze> RowSqueeze::Fit(const GraphicsFrame& picture, const std::bitset<kTextRows>& kept, int rows) {
    rows = std::clamp(rows, 1, kTextRows);
    std::vector<Run> runs = RunsBetween(kept);
    const int keptRows = static_cast<int>(kept.count());
    const int freeRows = kTextRows - keptRows;
    if (rows < LeastRows(kept)) return std::nullopt;
    const int left = rows - keptRows;

    // Each run's share of the rows left, in proportion to its height, by
    // largest remainder; no run below half its height or above all of it.
    int given = 0;
    for (Run& run : runs) {
        run.rows = std::clamp(run.length * left / freeRows, Least(run), run.length);
        given += run.rows;
    }
    // How far a run is below its share, in 1/freeRows rows.
    const auto shortOf = [&](const Run& run) { return run.length * left - run.rows * freeRows; };
    while (given < left) {
        Run* best = nullptr;
        for (Run& run : runs)
            if (run.rows < run.length && (!best || shortOf(run) > shortOf(*best))) best = &run;
        ++best->rows;
        ++given;
    }
    while (given > left) {
        Run* best = nullptr;
        for (Run& run : runs)
            if (run.rows > Least(run) && (!best || shortOf(run) < shortOf(*best))) best = &run;
        --best->rows;
        --given;
    }

    RowSqueeze squeeze;
    squeeze.rows_ = rows;
    const auto takeWhole = [&](int row) {
        for (int y = 0; y < kGraphicsCell_px; ++y) {
            squeeze.firstIndex_.push_back(static_cast<int>(squeeze.order_.size()));
            squeeze.takesTwo_.push_back(false);
            squeeze.order_.push_back(row * kGraphicsCell_px + y);
        }
    };
    int resultRow = 0;
    auto run = runs.begin();
    for (int row = 0; row < kTextRows;) {
        if (kept[static_cast<std::size_t>(row)]) {
            takeWhole(row);
            squeeze.cellRowOf_[static_cast<std::size_t>(row)] = resultRow++;
            ++row;
            continue;
        }
        // First the plain rows go, lowest first: nothing of the picture is
        // lost, and the rest stays as on 25 rows.
        std::vector<int> rest;
        int toDrop = run->length - run->rows;
        for (int i = run->length - 1; i >= 0; --i) {
            if (toDrop > 0 && Plain(picture, row + i)) {
                --toDrop;
                continue;
            }
            rest.insert(rest.begin(), row + i);
        }
        const int restRows = static_cast<int>(rest.size());
        if (restRows == run->rows) {
            // A row left out shows where the row above it does.
            for (int cell : rest) takeWhole(cell);
            for (int i = 0; i < run->length; ++i) {
                const auto shownAbove = std::upper_bound(rest.begin(), rest.end(), row + i) - rest.begin();
                squeeze.cellRowOf_[static_cast<std::size_t>(row + i)] =
                    resultRow + std::max(0, static_cast<int>(shownAbove) - 1);
            }
        } else {
            // Then the rest squeezed evenly: each of its pixel rows goes
            // where its middle falls among the run's 8 x rows.
            const int first = static_cast<int>(squeeze.order_.size());
            for (int cell : rest)
                for (int y = 0; y < kGraphicsCell_px; ++y) squeeze.order_.push_back(cell * kGraphicsCell_px + y);
            int lastResult = -1;
            for (int k = 0; k < restRows * kGraphicsCell_px; ++k) {
                const int y = (2 * k + 1) * run->rows / (2 * restRows);
                if (y == lastResult) {
                    squeeze.takesTwo_.back() = true;
                } else {
                    squeeze.firstIndex_.push_back(first + k);
                    squeeze.takesTwo_.push_back(false);
                    lastResult = y;
                }
            }
            for (int i = 0; i < run->length; ++i) {
                const int middle_px = i * kGraphicsCell_px + kGraphicsCell_px / 2;
                squeeze.cellRowOf_[static_cast<std::size_t>(row + i)] =
                    resultRow + (2 * middle_px + 1) * run->rows / (2 * run->length) / kGraphicsCell_px;
            }
        }
        resultRow += run->rows;
        row += run->length;
        ++run;
    }
    return squeeze;
}

int RowSqueeze::LeastRows(const std::bitset<kTextRows>& kept) {
    int least = static_cast<int>(kept.count());
    for (const Run& run : RunsBetween(kept)) least += Least(run);
    return std::max(least, 1);
}

GraphicsFrame RowSqueeze::Squeeze(const GraphicsFrame& frame) const {
    GraphicsFrame squeezed{};
    const auto rowAt = [&](std::ptrdiff_t index) {
        return frame.data() + static_cast<std::ptrdiff_t>(order_[static_cast<std::size_t>(index)]) * kFrameWidth_px;
    };
    const auto last = static_cast<std::ptrdiff_t>(order_.size()) - 1;
    for (std::size_t y = 0; y < firstIndex_.size(); ++y) {
        const std::ptrdiff_t index = firstIndex_[y];
        std::uint8_t* out = squeezed.data() + static_cast<std::ptrdiff_t>(y) * kFrameWidth_px;
        if (!takesTwo_[y]) {
            std::copy_n(rowAt(index), kFrameWidth_px, out);
            continue;
        }
        // The rows beyond the pair are those shown next to it, the plain
        // rows left out being the same as their neighbours.
        const std::uint8_t* upper = rowAt(index);
        const std::uint8_t* lower = rowAt(index + 1);
        const std::uint8_t* above = index > 0 ? rowAt(index - 1) : nullptr;
        const std::uint8_t* below = index + 2 <= last ? rowAt(index + 2) : nullptr;
        for (int x = 0; x < kFrameWidth_px; ++x)
            out[x] = Merged(upper[x], lower[x], above ? above + x : nullptr, below ? below + x : nullptr);
    }
    return squeezed;
}

}  // namespace duvo
