#include "platform/terminal/screen_fitting.h"

#include <algorithm>
#include <sstream>

#include "platform/terminal/display_cells.h"
#include "platform/terminal/mosaic/mosaic.h"

namespace duvo {
namespace {

// A terminal at least this tall shows every text screen: what its blank
// rows cannot make room for goes off the top, as in a scroll.
constexpr int kScrollingRows = kTextRows - 1;

// The notice names the size at which every screen of the program shows
// (the record screen needs 20 rows), or more if this screen needs more.
constexpr int kEveryScreenRows = 20;

bool IsBlank(const TerminalGrid& cells, int row) {
    for (int column = 0; column < kTextColumns; ++column) {
        const TerminalCell& cell = CellAt(cells, column, row);
        if (cell.glyph != U' ' || cell.background != 0) return false;
    }
    return true;
}

int BlankRows(const TerminalGrid& cells) {
    int blank = 0;
    for (int row = 0; row < kTextRows; ++row) blank += IsBlank(cells, row);
    return blank;
}

}  // namespace

int RowsNeeded(const PcDisplay& display, const GraphicsFrame* shownFirst) {
    if (display.mode == DisplayMode::Graphics) return MosaicLeastRows(display, shownFirst);
    return std::clamp(kTextRows - BlankRows(TextScreenCells(display)), 1, kScrollingRows);
}

std::optional<FittedText> FitTextScreen(const TerminalGrid& cells, int cursorRow, int rows) {
    rows = std::clamp(rows, 1, kTextRows);
    std::array<bool, kTextRows> shown;
    shown.fill(true);
    int toLeaveOut = kTextRows - rows;
    for (int row = kTextRows - 1; row >= 0 && toLeaveOut > 0; --row) {
        if (IsBlank(cells, row)) {
            shown[static_cast<std::size_t>(row)] = false;
            --toLeaveOut;
        }
    }
    if (toLeaveOut > 0 && rows < kScrollingRows) return std::nullopt;
    for (int row = 0; row < kTextRows && toLeaveOut > 0; ++row) {
        if (shown[static_cast<std::size_t>(row)]) {
            shown[static_cast<std::size_t>(row)] = false;
            --toLeaveOut;
        }
    }
    FittedText fitted{};
    int to = 0;
    for (int row = 0; row < kTextRows; ++row) {
        if (!shown[static_cast<std::size_t>(row)]) continue;
        std::copy_n(cells.begin() + row * kTextColumns, kTextColumns, fitted.cells.begin() + to * kTextColumns);
        if (row == cursorRow) fitted.cursorRow = to;
        ++to;
    }
    return fitted;
}

std::vector<std::string> NoticeLines(int columns, int rows, int rowsNeeded) {
    const std::string notice = "DuvoRead needs an 80x" + std::to_string(std::max(rowsNeeded, kEveryScreenRows)) + " terminal; this one is " +
                               std::to_string(columns) + "x" + std::to_string(rows) +
                               ": press Ctrl-C to leave, or enlarge the window.";
    columns = std::max(columns, 1);
    std::vector<std::string> lines;
    std::istringstream words(notice);
    std::string word;
    std::string line;
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() > static_cast<std::size_t>(columns)) {
            lines.push_back(line);
            line.clear();
        }
        // A word longer than a whole line is cut: nothing else could show it.
        while (word.size() > static_cast<std::size_t>(columns)) {
            if (!line.empty()) lines.push_back(line);
            lines.push_back(word.substr(0, static_cast<std::size_t>(columns)));
            word.erase(0, static_cast<std::size_t>(columns));
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    if (lines.size() > static_cast<std::size_t>(std::max(rows, 1))) lines.resize(static_cast<std::size_t>(std::max(rows, 1)));
    return lines;
}

}  // namespace duvo
