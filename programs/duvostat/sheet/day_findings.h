#pragma once

// The values a day of a real board cannot have, as `duvostat check` finds
// them:
//   - a negative count (every numeric field but reserved31, which holds no
//     count);
//   - an activity over 100 % (percentActivity is in tenths: over 1000);
//   - fewer calls than users (totalCalls below the sum of the five
//     users... fields);
//   - a date that is not MM/DD/YY, a real day of a real month (as the
//     history reads it, board_date.h), or a length byte above 8.
// A record of 45 zero bytes is an empty day, the padding of a board with
// fewer than 25 days, and has no findings.

#include <string>
#include <string_view>
#include <vector>

#include "core/day_record.h"

namespace duvo::stat {

// One finding in one day, for a line like "day 3: <text>".
struct DayFinding {
    std::string field;
    std::string text;
};

std::vector<DayFinding> FindImpossibleValues(const DayRecord& record);

bool IsEmptyDay(const DayRecord& record);

}  // namespace duvo::stat
