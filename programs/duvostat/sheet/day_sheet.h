#pragma once

// A day table as a sheet of named cells: what export writes and import
// reads, whatever the format.
//
// Columns, in this order:
//   date          the date's characters as UTF-8 (see pc_text.h): as many as
//                 the length byte says, all 8 when it says more
//   users300 ... kbDownloaded
//                 the 16 numeric fields in file order, reserved31 among them,
//                 as decimal numbers
//   dateLength    the length byte, only when it is above 8; empty otherwise,
//                 since the date's own length tells it
//   dateTail      the bytes after the date's characters, as pairs of hex
//                 digits, only when one of them is not zero
//   isoDate       only in `duvostat history`'s listings, last, so that a
//                 reader that counts columns finds export's where they were:
//                 the date's calendar day as YYYY-MM-DD, empty when the date
//                 is not MM/DD/YY. The date is what the record holds; on
//                 import this column is only checked against it.
//
// These are enough to give back every one of the record's 45 bytes, so an
// export and an import make the same file again.
//
// On import every column is optional (a missing number is 0, a missing
// date empty), an empty cell counts as missing, and nothing is clamped: a
// value out of a field's range is an error naming the row and the column.

#include <string>
#include <string_view>
#include <vector>

#include "core/day_record.h"

namespace duvo::stat {

inline constexpr std::string_view kDateColumn = "date";
inline constexpr std::string_view kDateLengthColumn = "dateLength";
inline constexpr std::string_view kDateTailColumn = "dateTail";
inline constexpr std::string_view kIsoDateColumn = "isoDate";

// Export's columns, or those with the calendar day too.
enum class SheetDates { BoardText, WithCalendarDay };

const std::vector<std::string_view>& SheetColumns(SheetDates dates = SheetDates::BoardText);
// Any column of either, for a reader.
bool IsSheetColumn(std::string_view name);

// A number from JSON must be a number and a text a string; a CSV or TSV
// cell can be either.
enum class CellKind { Empty, Number, Text, Untyped };

struct Cell {
    CellKind kind = CellKind::Empty;
    std::string text;  // UTF-8; a number in decimal
};

struct NamedCell {
    std::string column;
    Cell cell;
};

// One cell per column, in SheetColumns(dates) order.
std::vector<Cell> RowFromRecord(const DayRecord& record, SheetDates dates = SheetDates::BoardText);
// The cells after the numbers, for a writer that puts a row together itself.
Cell DateLengthCell(const DayRecord& record);
Cell DateTailCell(const DayRecord& record);
Cell IsoDateCell(const DayRecord& record);

// One row read from an input: its cells by column, in any order, each
// column at most once. `row` is its number, 1 for the first day.
struct SheetRow {
    int row = 0;
    std::vector<NamedCell> cells;
};

// "row 26: ...": the error for a sheet with more rows than the table has
// days. The readers stop at that row.
std::string TooManyRowsError();

// The whole table from at most 25 rows, the rows after the last filled
// with zero bytes. Every problem found is added to `errors`, one line each;
// the table is only meaningful when none was found.
DayTable TableFromRows(const std::vector<SheetRow>& rows, std::vector<std::string>& errors);

}  // namespace duvo::stat
