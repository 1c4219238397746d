#pragma once

// The calendar day a board's date text stands for.
//
// A board writes its dates as MM/DD/YY. Two-digit years pivot at 80: 80 to
// 99 are 1980 to 1999, 00 to 79 are 2000 to 2079, which covers every year a
// board of this kind can have run. Any other text (a blank date, another
// order, a day the month does not have) has no calendar day; the history
// keeps such a day under its text alone.

#include <optional>
#include <string>
#include <string_view>

namespace duvo::stat {

struct CalendarDate {
    int year = 0;   // 1980 to 2079
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to the month's last

    friend auto operator<=>(const CalendarDate&, const CalendarDate&) = default;
};

// The day of a board's MM/DD/YY date, or nothing.
std::optional<CalendarDate> ParseBoardDate(std::string_view text);

// The day of an ISO date, YYYY-MM-DD (what --from and --to take and the
// database stores), or nothing.
std::optional<CalendarDate> ParseIsoDate(std::string_view text);

// "YYYY-MM-DD".
std::string IsoDateText(const CalendarDate& date);
// "MM/DD/YY", as a board writes the day.
std::string BoardDateText(const CalendarDate& date);

// Days since 1970-01-01, for counting back from a day.
long DayNumber(const CalendarDate& date);
CalendarDate DateOfDayNumber(long dayNumber);

}  // namespace duvo::stat
