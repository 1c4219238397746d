#pragma once

// The three formats a sheet is exported in and imported from, chosen with
// --format.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/day_record.h"
#include "programs/duvostat/day_sheet.h"

namespace duvo::stat {

enum class SheetFormat { Csv, Tsv, Json };

// The --format option's value; a missing or unknown one is a usage Failure.
SheetFormat ParseSheetFormat(const std::optional<std::string>& value);

std::string WriteSheet(const DayTable& table, SheetFormat format);
// Any number of days, in the same columns.
std::string WriteSheet(std::span<const DayRecord> records, SheetFormat format);

// Throws a Failure for text that is not of the format; adds row problems
// to `errors`.
std::vector<SheetRow> ReadSheet(std::string_view text, SheetFormat format, std::vector<std::string>& errors);

}  // namespace duvo::stat
