/*
 * Renders the days of a board as plain text tables, one for each group of fields, with a blank
 * line between them. MakeColumn first turns a field into finished cells and a wrapped head,
 * because a column's width depends on its longest cell and the table's height on its tallest head.
 * RenderGroup then measures the columns and writes heads, rule, days and the optional total.
 * Nothing is written to the output here: the caller gets the whole text.
 */
#include "programs/duvostat/sheet/day_listing.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "core/day_fields.h"
#include "programs/duvostat/pc_text.h"

namespace duvo::stat {

namespace {

constexpr std::size_t kMinimumColumn_cols = 8;
constexpr std::size_t kDayColumn_cols = 5;  // "Total"
constexpr std::size_t kDateColumn_cols = DayRecord::kDateCapacity;
constexpr std::string_view kGap = "  ";

// The names must be ones FindDayField knows, since RenderGroup dereferences the result unchecked.
struct ListingGroup {
    std::string_view heading;
    std::vector<std::string_view> fields;
};

// The record screen's groups, each in the screen's order (which lists the
// file information as uploads, K uploads, downloads, K downloads).
const std::array<ListingGroup, 3>& Groups() {
    static const std::array<ListingGroup, 3> groups = {{
        {"Number of Users @", {"users300", "users1200", "users2400", "users9600", "usersOther"}},
        {"Statistical Data",
         {"percentActivity", "totalCalls", "newUsers", "publicPosts", "privatePosts", "sysopNotes"}},
        {"File Information", {"uploads", "kbUploaded", "downloads", "kbDownloaded"}},
    }};
    return groups;
}

// The cells are indexed by row: day 1 is cell 0, and with 10 days the total is cell 10.
struct Column {
    const DayField* field;
    std::vector<std::string> cells;  // one per day, then the total if any
    std::size_t width_cols = kMinimumColumn_cols;
    std::vector<std::string> headLines;
};

// The screen's label without its arrow, "Tot Number Calls", as words.
std::vector<std::string> LabelWords(std::string_view label) {
    if (const std::size_t arrow = label.find("-->"); arrow != std::string_view::npos) label = label.substr(0, arrow);
    std::vector<std::string> words;
    std::size_t start = 0;
    while ((start = label.find_first_not_of(' ', start)) != std::string_view::npos) {
        // The last word has no blank after it; find then gives npos, and min turns that into the
        // label's end.
        const std::size_t end = std::min(label.find(' ', start), label.size());
        words.emplace_back(label.substr(start, end - start));
        start = end;
    }
    return words;
}

// Greedy wrapping: as many words on a line as fit in the column.
std::vector<std::string> WrapWords(const std::vector<std::string>& words, std::size_t width_cols) {
    std::vector<std::string> lines;
    for (const std::string& word : words) {
        // The 1 is the blank between words. At 8 columns "Tot Number Calls" takes three lines,
        // since "Tot Number" needs 10 and "Number Calls" 12. A word longer than the width still
        // gets a line of its own.
        if (!lines.empty() && lines.back().size() + 1 + word.size() <= width_cols) {
            lines.back() += " " + word;
        } else {
            lines.push_back(word);
        }
    }
    return lines;
}

// Ends a line of the listing, without the blanks a short last head leaves.
void AddLine(std::string& out, std::string text) {
    // For a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    out += text + "\n";
}

// Text wider than the column is returned whole, never cut.
std::string PadLeft(const std::string& text, std::size_t width_cols) {
    return std::string(width_cols > text.size() ? width_cols - text.size() : 0, ' ') + text;
}

// The shown width is passed in because the bytes of a converted text need not match the columns it
// takes on the screen.
std::string PadRight(const std::string& text, std::size_t shown_cols, std::size_t width_cols) {
    return text + std::string(width_cols > shown_cols ? width_cols - shown_cols : 0, ' ');
}

Column MakeColumn(const DayField& field, const DayTable& table, int dayCount, ListingTotals totals) {
    Column column{&field, {}, kMinimumColumn_cols, {}};
    // 64 bits wide, so that adding up the days does not overflow a field's own size.
    std::int64_t total = 0;
    for (int day = 1; day <= dayCount; ++day) {
        const std::int64_t value = FieldValue(table.Day(day), field);
        total += value;
        column.cells.push_back(std::to_string(value));
    }
    if (totals == ListingTotals::With) {
        // Percentages do not add up to anything useful, so this total is blank. The cell must
        // still be there, because the total row reads the same index in every column.
        column.cells.push_back(field.name == "percentActivity" ? "" : std::to_string(total));
    }
    const std::vector<std::string> words = LabelWords(field.screenLabel);
    // The column grows to its longest cell, the total included, and its longest head word.
    // Wrapping comes after this, so no head line is wider than its column.
    for (const std::string& text : column.cells) column.width_cols = std::max(column.width_cols, text.size());
    for (const std::string& word : words) column.width_cols = std::max(column.width_cols, word.size());
    column.headLines = WrapWords(words, column.width_cols);
    return column;
}

void RenderGroup(std::string& out, const ListingGroup& group, const DayTable& table, int dayCount,
                 ListingTotals totals) {
    std::vector<Column> columns;
    for (std::string_view name : group.fields) columns.push_back(MakeColumn(*FindDayField(name), table, dayCount, totals));

    std::size_t headHeight = 1;
    // The day and date columns with their gap take 5 + 2 + 8 = 15, and each field adds a gap and
    // its width. Five fields at the minimum of 8 make 15 + 5 * 10 = 65.
    std::size_t tableWidth_cols = kDayColumn_cols + kGap.size() + kDateColumn_cols;
    for (const Column& column : columns) {
        headHeight = std::max(headHeight, column.headLines.size());
        tableWidth_cols += kGap.size() + column.width_cols;
    }
    const std::string rule(tableWidth_cols, '-');

    out += std::string(group.heading) + "\n";
    // The heads stand on the rule: a short head gets blank lines above it.
    for (std::size_t line = 0; line < headHeight; ++line) {
        const bool lastLine = line + 1 == headHeight;
        std::string text = PadLeft(lastLine ? "Day" : "", kDayColumn_cols) + std::string(kGap) +
                           PadRight(lastLine ? "Date" : "", lastLine ? 4 : 0, kDateColumn_cols);
        for (const Column& column : columns) {
            const std::size_t blankLines = headHeight - column.headLines.size();
            const std::string head = line >= blankLines ? column.headLines[line - blankLines] : "";
            text += std::string(kGap) + PadLeft(head, column.width_cols);
        }
        AddLine(out, std::move(text));
    }
    out += rule + "\n";

    // Writes a day's row or the total's; `cell` picks the same row in each column. The date is
    // padded by its length in PC characters, one column each, and not by the converted text's
    // size.
    auto writeRow = [&](const std::string& dayText, std::string_view pcDate, std::size_t cell) {
        std::string text = PadLeft(dayText, kDayColumn_cols) + std::string(kGap) +
                           PadRight(PcTextForDisplay(pcDate), pcDate.size(), kDateColumn_cols);
        for (const Column& column : columns) text += std::string(kGap) + PadLeft(column.cells[cell], column.width_cols);
        AddLine(out, std::move(text));
    };
    for (int day = 1; day <= dayCount; ++day) {
        writeRow(std::to_string(day), table.Day(day).Date(), static_cast<std::size_t>(day - 1));
    }
    if (totals == ListingTotals::With) {
        out += rule + "\n";
        // The index just past the last day's, which MakeColumn fills only when totals are asked
        // for.
        writeRow("Total", "", static_cast<std::size_t>(dayCount));
    }
}

}  // namespace

// dayCount must not go beyond the table's days. With 0 the heads and rules are still written, and
// any totals are 0.
std::string RenderDayListing(const DayTable& table, int dayCount, ListingTotals totals) {
    std::string out;
    for (const ListingGroup& group : Groups()) {
        if (!out.empty()) out += "\n";
        RenderGroup(out, group, table, dayCount, totals);
    }
    return out;
}

}  // namespace duvo::stat
