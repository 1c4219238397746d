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
// nothing on them are skipped.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/day_record.h"
#include "programs/duvostat/day_sheet.h"

namespace duvo::stat {

enum class Delimited { Csv, Tsv };

std::string WriteDelimited(std::span<const DayRecord> records, Delimited format);
inline std::string WriteDelimited(const DayTable& table, Delimited format) {
    return WriteDelimited(std::span(table.records), format);
}

// The rows of a CSV or TSV text. A broken text (an unclosed quote, an
// unknown or repeated column) is thrown as a Failure; a row with the wrong
// number of fields is added to `errors` and given no cells.
std::vector<SheetRow> ReadDelimited(std::string_view text, Delimited format, std::vector<std::string>& errors);

}  // namespace duvo::stat
