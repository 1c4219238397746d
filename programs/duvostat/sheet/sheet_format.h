#pragma once

// The three formats a sheet is exported in and imported from.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/day_record.h"
#include "programs/duvostat/sheet/day_sheet.h"
#include "programs/duvostat/sheet/delimited_format.h"
#include "programs/duvostat/sheet/sheet_input.h"

namespace duvo::stat {

enum class SheetFormat { Csv, Tsv, Json };

// The format --format names (csv, tsv or json, in any case); without it,
// the one that the extension of the sheet's file name says (.csv, .tsv,
// .json, in any case); CSV for any other name, and for standard input or
// output. An unknown --format is a usage Failure.
SheetFormat ChooseSheetFormat(const std::optional<std::string>& formatOption,
                              const std::optional<std::string>& sheetFileName);

// The sheet of `records`: all 25 of a table, or the whole days of a
// salvaged one.
std::string WriteSheet(std::span<const DayRecord> records, SheetFormat format);

// The same sheet a day at a time, for a caller with more days than it
// should hold: Begin, then Row for each day, then End give WriteSheet's
// bytes; with SheetDates::WithCalendarDay, those with isoDate too.
class SheetWriter {
public:
    explicit SheetWriter(SheetFormat format, SheetDates dates = SheetDates::BoardText)
        : format_(format), dates_(dates) {}
    std::string Begin() const;
    std::string Row(const DayRecord& record);
    // Row's bytes added to `out`.
    void AppendRow(std::string& out, const DayRecord& record);
    std::string End() const;

private:
    SheetFormat format_;
    SheetDates dates_;
    bool anyRow_ = false;
};

// Throws a Failure for text that is not of the format; adds row problems
// to `errors`. `unended` is for CSV and TSV (a JSON text cut short is never
// whole JSON).
std::vector<SheetRow> ReadSheet(SheetInput& input, SheetFormat format, UnendedLastLine unended,
                                std::vector<std::string>& errors);

}  // namespace duvo::stat
