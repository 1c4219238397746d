/*
 * Gives the report its view of the history by date and by field. HistoryCalendar sorts the dated
 * days and spreads them over one slot per calendar day, so a lookup is an index and a missing day
 * is a null slot. Sums, gaps and clipped periods are all worked out from those slots. FieldValue
 * links the site's field names to the record's own table, and the date helpers at the end build
 * periods and their text.
 */
#include "programs/duvostat/report/site_calendar.h"

#include <algorithm>

#include "core/day_fields.h"

namespace duvo::stat {

namespace {

// InfoOf indexes this table by the enum's value, so the rows must stay in the order of Field.
constexpr FieldInfo kFields[kFieldCount] = {
    {Field::Users300, "users300", "300 bps"},
    {Field::Users1200, "users1200", "1200 bps"},
    {Field::Users2400, "users2400", "2400 bps"},
    {Field::Users9600, "users9600", "9600 bps"},
    {Field::UsersOther, "usersOther", "Other speeds"},
    {Field::Activity, "percentActivity", "Activity (%)"},
    {Field::Calls, "totalCalls", "Calls"},
    {Field::NewUsers, "newUsers", "New users"},
    {Field::PublicPosts, "publicPosts", "Public posts"},
    {Field::PrivatePosts, "privatePosts", "Private posts"},
    {Field::SysopNotes, "sysopNotes", "Notes to sysop"},
    {Field::Uploads, "uploads", "Uploads"},
    {Field::Downloads, "downloads", "Downloads"},
    {Field::KbUploaded, "kbUploaded", "KB uploaded"},
    {Field::KbDownloaded, "kbDownloaded", "KB downloaded"},
};

constexpr std::string_view kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};

}  // namespace

const FieldInfo& InfoOf(Field field) { return kFields[static_cast<std::size_t>(field)]; }

long FieldValue(const DayRecord& record, Field field) {
    // The record's own table of fields reads the value, found once by name.
    static const auto kIndices = [] {
        std::array<std::size_t, kFieldCount> indices{};
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            // Each key must equal a name in kDayFields: for an unknown one find_if returns the
            // end, and the index would lie one past the table.
            indices[i] = static_cast<std::size_t>(
                std::find_if(kDayFields.begin(), kDayFields.end(),
                             [&](const DayField& day) { return day.name == kFields[i].key; }) -
                kDayFields.begin());
        }
        return indices;
    }();
    return static_cast<long>(duvo::FieldValue(record, kDayFields[kIndices[static_cast<std::size_t>(field)]]));
}

// Every field stands in exactly one group, so a new field needs a place here as well as a row in
// kFields.
const std::vector<FieldGroup>& FieldGroups() {
    static const std::vector<FieldGroup> groups = {
        {"calls", "Calls", {Field::Activity, Field::Calls, Field::NewUsers}},
        {"messages", "Messages", {Field::PublicPosts, Field::PrivatePosts, Field::SysopNotes}},
        {"files", "Files", {Field::Uploads, Field::Downloads}},
        {"kilobytes", "Kilobytes", {Field::KbUploaded, Field::KbDownloaded}},
        {"speeds", "Callers by modem speed",
         {Field::Users300, Field::Users1200, Field::Users2400, Field::Users9600, Field::UsersOther}},
    };
    return groups;
}

void Sums::Add(const DayRecord& record) {
    ++days;
    for (std::size_t i = 0; i < kFieldCount; ++i) total[i] += FieldValue(record, static_cast<Field>(i));
}

double Sums::Average(Field field) const {
    if (days == 0) return 0;
    const double average = static_cast<double>(Total(field)) / days;
    // Activity is held in tenths of a percent. A total of 1500 over 2 days averages 750, which is
    // returned as 75.0; the other fields are returned unscaled.
    return field == Field::Activity ? average / 10 : average;
}

// Keeps pointers into the caller's days and copies no records, so the array behind the span must
// outlive the calendar. Days without a date are left out.
HistoryCalendar::HistoryCalendar(std::span<const HistoryDay> days) {
    for (const HistoryDay& day : days) {
        if (day.date) collected_.push_back(&day);
    }
    if (collected_.empty()) return;
    std::sort(collected_.begin(), collected_.end(),
              [](const HistoryDay* a, const HistoryDay* b) { return *a->date < *b->date; });
    firstNumber_ = DayNumber(*collected_.front()->date);
    // Both ends count, hence the + 1: day numbers 100 to 104 need 5 slots. Slots stay null for
    // dates nobody collected.
    slots_.assign(static_cast<std::size_t>(DayNumber(*collected_.back()->date) - firstNumber_ + 1), nullptr);
    // If two days share a date, the later one in sorted order takes the slot, and sums count that
    // date once.
    for (const HistoryDay* day : collected_) slots_[static_cast<std::size_t>(DayNumber(*day->date) - firstNumber_)] = day;
}

const HistoryDay* HistoryCalendar::AtNumber(long dayNumber) const {
    // An empty calendar has no slots, so the bounds test refuses every number and the result is
    // null.
    const long slot = dayNumber - firstNumber_;
    if (slot < 0 || slot >= static_cast<long>(slots_.size())) return nullptr;
    return slots_[static_cast<std::size_t>(slot)];
}

const HistoryDay* HistoryCalendar::At(const CalendarDate& date) const { return AtNumber(DayNumber(date)); }

std::optional<Period> HistoryCalendar::Within(const Period& period) const {
    // Tested first because an empty calendar has no first or last day to clip against.
    if (Empty()) return std::nullopt;
    const Period cut{std::max(period.from, First()), std::min(period.to, Last())};
    if (cut.to < cut.from) return std::nullopt;
    return cut;
}

Sums HistoryCalendar::SumOf(const Period& period) const {
    Sums sums;
    // The period may reach past the collected days, since AtNumber gives null there and the day
    // adds nothing.
    for (long n = DayNumber(period.from); n <= DayNumber(period.to); ++n) {
        if (const HistoryDay* day = AtNumber(n)) sums.Add(day->record);
    }
    return sums;
}

std::vector<Gap> HistoryCalendar::GapsIn(const Period& period) const {
    std::vector<Gap> gaps;
    const std::optional<Period> cut = Within(period);
    if (!cut) return gaps;
    std::optional<long> start;
    const long last = DayNumber(cut->to);
    // Runs one step past the last day, where missing is forced to false, so a gap still open at
    // the end gets closed. With days 10 and 13 collected, 11 opens a gap and 13 closes it as 11 to
    // 12; if the period ends at 12, the extra step at 13 does the same.
    for (long n = DayNumber(cut->from); n <= last + 1; ++n) {
        const bool missing = n <= last && AtNumber(n) == nullptr;
        if (missing && !start) start = n;
        if (!missing && start) {
            gaps.push_back({DateOfDayNumber(*start), DateOfDayNumber(n - 1)});
            start.reset();
        }
    }
    return gaps;
}

// Counts only between the first and last collected days, because GapsIn clips the period to them.
long HistoryCalendar::MissingIn(const Period& period) const {
    long missing = 0;
    for (const Gap& gap : GapsIn(period)) missing += gap.Days();
    return missing;
}

int DaysInMonth(int year, int month) {
    static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap only when divisible by 400: 2000 is, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // Must come before the table is read, as month - 1 would otherwise index outside it.
    if (month < 1 || month > 12) return 0;
    return month == 2 && leap ? 29 : kLengths[month - 1];
}

Period MonthPeriod(int year, int month) { return {{year, month, 1}, {year, month, DaysInMonth(year, month)}}; }

Period YearPeriod(int year) { return {{year, 1, 1}, {year, 12, 31}}; }

std::string_view MonthName(int month) { return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "?"; }

// Writes the parts both ends share only once: "3–9 May 2021", "28 April – 3 May 2021", and both
// years in full when they differ. A period of one day is written as a single date.
std::string PeriodText(const Period& period) {
    const CalendarDate& a = period.from;
    const CalendarDate& b = period.to;
    const std::string dash = "\u2013";
    const auto dayMonth = [](const CalendarDate& d) { return std::to_string(d.day) + " " + std::string(MonthName(d.month)); };
    if (a == b) return dayMonth(a) + " " + std::to_string(a.year);
    if (a.year != b.year) {
        return dayMonth(a) + " " + std::to_string(a.year) + " " + dash + " " + dayMonth(b) + " " + std::to_string(b.year);
    }
    if (a.month != b.month) return dayMonth(a) + " " + dash + " " + dayMonth(b) + " " + std::to_string(b.year);
    return std::to_string(a.day) + dash + dayMonth(b) + " " + std::to_string(b.year);
}

}  // namespace duvo::stat
