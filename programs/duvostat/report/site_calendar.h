#pragma once

// The history laid out on the calendar, as the report's pages count it.
//
// Every calendar day from the first collected to the last has a slot; a day
// the history does not hold (it was never collected) is an empty slot, a
// gap, and is never counted as a zero. A period's sums and averages are
// over the days it holds, and say how many of its days are missing.
//
// Activity is a percentage, so it is averaged and never summed; every other
// field is a count and has a total.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/day_record.h"
#include "programs/duvostat/board_date.h"
#include "programs/duvostat/history/history_store.h"

namespace duvo::stat {

enum class Field {
    Users300,
    Users1200,
    Users2400,
    Users9600,
    UsersOther,
    Activity,
    Calls,
    NewUsers,
    PublicPosts,
    PrivatePosts,
    SysopNotes,
    Uploads,
    Downloads,
    KbUploaded,
    KbDownloaded,
};
inline constexpr std::size_t kFieldCount = 15;

struct FieldInfo {
    Field field;
    std::string_view key;    // the column name export and history use
    std::string_view label;  // as a table's head says it
};

const FieldInfo& InfoOf(Field field);
// The field's value in the record's own unit (activity in tenths).
long FieldValue(const DayRecord& record, Field field);

// The page's tables, each a few fields, so that each fits a phone.
struct FieldGroup {
    std::string_view id;
    std::string_view title;
    std::vector<Field> fields;
};
const std::vector<FieldGroup>& FieldGroups();

struct Sums {
    int days = 0;
    std::array<long long, kFieldCount> total{};

    void Add(const DayRecord& record);
    long long Total(Field field) const { return total[static_cast<std::size_t>(field)]; }
    // A day's average, in the field's unit (activity in percent); 0 with no day.
    double Average(Field field) const;
};

struct Period {
    CalendarDate from;
    CalendarDate to;
    long Days() const { return DayNumber(to) - DayNumber(from) + 1; }
};

struct Gap {
    CalendarDate from;
    CalendarDate to;
    long Days() const { return DayNumber(to) - DayNumber(from) + 1; }
};

class HistoryCalendar {
public:
    // `days` in any order; those without a calendar day are left out.
    explicit HistoryCalendar(std::span<const HistoryDay> days);

    bool Empty() const { return slots_.empty(); }
    CalendarDate First() const { return DateOfDayNumber(firstNumber_); }
    CalendarDate Last() const { return DateOfDayNumber(firstNumber_ + static_cast<long>(slots_.size()) - 1); }
    Period All() const { return {First(), Last()}; }

    // The day on that date, or nothing (a gap, or outside the history).
    const HistoryDay* At(const CalendarDate& date) const;
    const HistoryDay* AtNumber(long dayNumber) const;

    // The period cut to the history's days; nothing when they do not meet.
    std::optional<Period> Within(const Period& period) const;
    Sums SumOf(const Period& period) const;
    std::vector<Gap> GapsIn(const Period& period) const;
    long MissingIn(const Period& period) const;

    // The collected days in calendar order.
    const std::vector<const HistoryDay*>& Collected() const { return collected_; }

private:
    long firstNumber_ = 0;
    std::vector<const HistoryDay*> slots_;
    std::vector<const HistoryDay*> collected_;
};

// Calendar helpers.
int DaysInMonth(int year, int month);
Period MonthPeriod(int year, int month);
Period YearPeriod(int year);
std::string_view MonthName(int month);  // "January"
// "1–17 January 2000", "28 February – 3 March 2000", "30 December 1999 – 2 January 2000".
std::string PeriodText(const Period& period);

}  // namespace duvo::stat
