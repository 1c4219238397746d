#pragma once

// The sheet as CSV or TSV text: a header line naming the columns, then one
// line per day.
//
// CSV follows RFC 4180: fields are separated by commas, a field holding a
// comma, a quote or a line end is quoted with quotes doubled inside, and
// lines end with CR LF. TSV separates fields with tabs, has no quoting and
// ends lines with LF; no cell can hold a tab or a line end, since PC text
// is written as glyphs.
//
// Reading is more lenient in one way only: lines may end with CR LF, LF or
// CR, a UTF-8 byte order mark before the header is skipped, and lines with
// nothing on them are skipped. The last line must end with a line end too:
// a text cut short inside its last row (a copy that stopped, a full disk)
// would otherwise give a cut value, 141 for 14185, with no sign of it.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/day_record.h"
#include "programs/duvostat/sheet/day_sheet.h"
#include "programs/duvostat/sheet/sheet_input.h"

namespace duvo::stat {

enum class Delimited { Csv, Tsv };
enum class UnendedLastLine { Refuse, Accept };

// The header line, and a day's line added to `out`; sheet_format.h puts
// them together.
std::string DelimitedHeader(Delimited format, SheetDates dates = SheetDates::BoardText);
void AppendDelimitedLine(std::string& out, const DayRecord& record, Delimited format,
                         SheetDates dates = SheetDates::BoardText);

// The rows of a CSV or TSV text, up to the table's 25; a row after them is
// an error, and nothing after it is read. A broken text (an unclosed quote,
// an unknown or repeated column, a last line without its line end unless
// UnendedLastLine::Accept) is thrown as a Failure; a row with the wrong
// number of fields is added to `errors` and given no cells.
std::vector<SheetRow> ReadDelimited(SheetInput& input, Delimited format, UnendedLastLine unended,
                                    std::vector<std::string>& errors);

}  // namespace duvo::stat
