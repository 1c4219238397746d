/*
 * Maps the --format value to a format and passes whole sheets, held in memory, to the delimited or
 * JSON code for writing and reading.
 */
#include "programs/duvostat/sheet_format.h"

#include "programs/duvostat/command_line.h"
#include "programs/duvostat/delimited_format.h"
#include "programs/duvostat/json_format.h"

namespace duvo::stat {

// The match is exact, so "CSV" is refused. There is no default: a missing value throws as well.
SheetFormat ParseSheetFormat(const std::optional<std::string>& value) {
    if (!value) throw Failure{"--format is needed: csv, tsv or json", true};
    if (*value == "csv") return SheetFormat::Csv;
    if (*value == "tsv") return SheetFormat::Tsv;
    if (*value == "json") return SheetFormat::Json;
    throw Failure{"--format takes csv, tsv or json, not \"" + *value + "\"", true};
}

// The span selects the overload below, so a table and a loose run of records take the same path.
std::string WriteSheet(const DayTable& table, SheetFormat format) { return WriteSheet(std::span(table.records), format); }

std::string WriteSheet(std::span<const DayRecord> records, SheetFormat format) {
    switch (format) {
        case SheetFormat::Csv: return WriteDelimited(records, Delimited::Csv);
        case SheetFormat::Tsv: return WriteDelimited(records, Delimited::Tsv);
        case SheetFormat::Json: break;
    }
    return WriteJson(records);
}

std::vector<SheetRow> ReadSheet(std::string_view text, SheetFormat format, std::vector<std::string>& errors) {
    switch (format) {
        case SheetFormat::Csv: return ReadDelimited(text, Delimited::Csv, errors);
        case SheetFormat::Tsv: return ReadDelimited(text, Delimited::Tsv, errors);
        case SheetFormat::Json: break;
    }
    // The JSON branch does not use errors, so a caller finds that list as it was.
    return ReadJson(text);
}

}  // namespace duvo::stat
