#pragma once

// The listing of `duvostat show`: the days as rows, the fields as columns,
// in three tables that follow the record screen's three groups ("Number of
// Users @", "Statistical Data", "File Information") and use its labels as
// column heads, wrapped onto up to three lines.
//
// Numbers are right-aligned as the file holds them (percentActivity in
// tenths, as the record screen shows it). Every column is as wide as its
// widest value or 8, so each table fits in 80 columns even for the widest
// values a field can hold, totals included. reserved31, which the record
// screen never shows, is left out.
//
// With totals, a last row sums each column over the days listed;
// percentActivity, a share of the day rather than a count, has no total.

#include <string>

#include "core/day_record.h"

namespace duvo::stat {

enum class ListingTotals { Without, With };

// Days 1 to `dayCount` (1 to 25).
std::string RenderDayListing(const DayTable& table, int dayCount, ListingTotals totals);

}  // namespace duvo::stat
