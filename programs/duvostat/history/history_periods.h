#pragma once

// The days of a history added up by calendar period, for `duvostat history
// --by`: a day, an ISO 8601 week (Monday to Sunday, numbered in the year of
// its Thursday, "1994-W09"), a month ("1994-03") or a year ("1994").
//
// A period says how many of its days were collected and how many were
// never collected between the board's first day and its last (cut to the
// range asked for): a missing day is counted as missing, never as a day of
// zeros, and a period with none collected has no values at all. Activity
// is the mean of the days collected, the other fields their sum.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/day_fields.h"
#include "programs/duvostat/board_date.h"
#include "programs/duvostat/history/history_store.h"
#include "programs/duvostat/sheet/sheet_format.h"

namespace duvo::stat {

enum class PeriodUnit { Day, Week, Month, Year };

// "day", "week", "month", "year"; a usage Failure for anything else.
PeriodUnit ParsePeriodUnit(std::string_view name);

struct Period {
    std::string label;  // "1994-03-01", "1994-W09", "1994-03", "1994"
    CalendarDate first;
    CalendarDate last;
};

// The period that holds `date`.
Period PeriodOf(const CalendarDate& date, PeriodUnit unit);

struct PeriodTotals {
    Period period;
    long days = 0;     // collected
    long missing = 0;  // never collected, within the board's days
    std::array<std::int64_t, kDayFieldCount> sums{};  // in kDayFields order

    void Add(const DayRecord& record);
    void Add(const PeriodTotals& other);
    // The field's total, or for activity the mean in tenths of a percent,
    // rounded; nothing when no day was collected.
    std::optional<std::int64_t> Value(const DayField& field) const;
};

// The periods for other programs, in the sheet's formats: a row a period
// with its label, its first and last calendar day, its days collected and
// missing, and each field of export but reserved31 under export's name
// (percentActivity the mean, in tenths); a period with no day has its
// fields empty, or null in JSON.
class PeriodWriter {
public:
    explicit PeriodWriter(SheetFormat format) : format_(format) {}
    std::string Begin() const;
    std::string Row(const PeriodTotals& totals);
    std::string End() const;

private:
    SheetFormat format_;
    bool anyRow_ = false;
};

// Gives `visit` each period from the one holding the first day the range
// takes (the board's first day, or --from when later) to the one holding
// the last, in order, those with no day collected too. Days without a
// calendar day have no period and are left out.
void ForEachPeriod(HistoryDatabase& database, const HistoryBoard& board, const DayFilter& filter, PeriodUnit unit,
                   const std::function<void(const PeriodTotals&)>& visit);

}  // namespace duvo::stat
