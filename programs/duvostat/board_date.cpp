/*
 * Converts calendar days between the text a board or a user writes, a CalendarDate and a plain
 * count of days. Both parsers test the length and separators, read the digits and hand the numbers
 * to Checked, so a date they return exists in the calendar. The writers and DayNumber make no such
 * check. DayNumber and DateOfDayNumber undo each other for real dates, so counting back is a
 * subtraction between the two calls.
 */
#include "programs/duvostat/board_date.h"

#include <array>
#include <cstdio>

namespace duvo::stat {

namespace {

constexpr int kPivotYear = 80;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number of a run of digits, or -1 when one of them is not a digit.
int Digits(std::string_view text) {
    // Empty text would give 0, not -1; the callers pass pieces of two or four characters, too few
    // to overflow.
    int value = 0;
    for (const char c : text) {
        if (!IsDigit(c)) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

std::optional<CalendarDate> Checked(int year, int month, int day) {
    // The month is tested before DaysInMonth is called, because that indexes a twelve-entry table
    // with month - 1.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    return CalendarDate{year, month, day};
}

}  // namespace

std::optional<CalendarDate> ParseBoardDate(std::string_view text) {
    if (text.size() != 8 || text[2] != '/' || text[5] != '/') return std::nullopt;
    const int month = Digits(text.substr(0, 2));
    const int day = Digits(text.substr(3, 2));
    const int shortYear = Digits(text.substr(6, 2));
    if (month < 0 || day < 0 || shortYear < 0) return std::nullopt;
    return Checked(shortYear >= kPivotYear ? 1900 + shortYear : 2000 + shortYear, month, day);
}

std::optional<CalendarDate> ParseIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const int year = Digits(text.substr(0, 4));
    const int month = Digits(text.substr(5, 2));
    const int day = Digits(text.substr(8, 2));
    if (year < 0 || month < 0 || day < 0) return std::nullopt;
    return Checked(year, month, day);
}

// By hand rather than by snprintf: a listing of a century writes 36,525.
std::string IsoDateText(const CalendarDate& date) {
    // A negative field has a negative remainder, which the digit arithmetic below would turn into
    // a character that is no digit.
    if (date.year < 0 || date.month < 0 || date.day < 0) {
        char text[24];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year % 10000, date.month % 100, date.day % 100);
        return text;
    }
    const auto digit = [](int value) { return static_cast<char>('0' + value % 10); };
    const int year = date.year % 10000, month = date.month % 100, day = date.day % 100;
    return {digit(year / 1000), digit(year / 100), digit(year / 10), digit(year), '-', digit(month / 10),
            digit(month),       '-',               digit(day / 10),  digit(day)};
}

std::string BoardDateText(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.month % 100, date.day % 100, date.year % 100);
    return text;
}

// Civil-from-days and days-from-civil over the proleptic Gregorian calendar,
// counted in 400-year eras so that no month table is walked.
long DayNumber(const CalendarDate& date) {
    // Years run from March here, so a leap day ends its year and January and February belong to
    // the year before.
    const long year = date.month <= 2 ? date.year - 1 : date.year;
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yearOfEra = year - era * 400;
    // March is month 0, and five months from it hold 153 days; the rounding spreads the 31s and
    // 30s, so April 1 gives (153 + 2) / 5 = 31.
    const long dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 1970-01-01 has era 4 and day of era 135080, and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

CalendarDate DateOfDayNumber(long dayNumber) {
    const long shifted = dayNumber + 719468;
    const long era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const long dayOfEra = shifted - era * 146097;
    // Leap days are taken out before dividing by 365; the last term keeps day 146096, the era's
    // last, in year 399 instead of 400.
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

}  // namespace duvo::stat
