/*
 * Groups a board's stored days into calendar periods and turns each finished period into a line of
 * CSV, tab-separated text or JSON. ForEachPeriod walks the days in order with one open
 * PeriodTotals: it adds each day's fields, and closes the period and hands it to the visitor once
 * a later day falls beyond it. PeriodOf supplies the label and bounds that drive this walk.
 * PeriodWriter is separate and holds only whether a row was written, so its calls must run Begin,
 * then Row for each period, then End.
 */
#include "programs/duvostat/history/history_periods.h"

#include <algorithm>
#include <cstdio>

#include "programs/duvostat/failure.h"

namespace duvo::stat {

namespace {

constexpr std::size_t kActivity = static_cast<std::size_t>(DayFieldIndex(offsetof(DayRecord, percentActivity)));

// Monday 0 to Sunday 6; 1970-01-01 was a Thursday.
long WeekdayOf(long dayNumber) { return ((dayNumber + 3) % 7 + 7) % 7; }

std::string TwoDigits(int value) { return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)}; }

// The rounded quotient, halves away from zero.
std::int64_t RoundedMean(std::int64_t sum, long count) {
    // Adding half the divisor before truncating rounds to nearest: 5 over 2 gives (5 + 1) / 2 = 3,
    // and -5 gives -3. The count must not be zero; Value returns before calling this when no day
    // was collected.
    const std::int64_t half = count / 2;
    return sum >= 0 ? (sum + half) / count : -((-sum + half) / count);
}

}  // namespace

PeriodUnit ParsePeriodUnit(std::string_view name) {
    if (name == "day") return PeriodUnit::Day;
    if (name == "week") return PeriodUnit::Week;
    if (name == "month") return PeriodUnit::Month;
    if (name == "year") return PeriodUnit::Year;
    throw Failure{"--by takes day, week, month or year, not " + QuoteForMessage(name), true};
}

Period PeriodOf(const CalendarDate& date, PeriodUnit unit) {
    const std::string year = std::to_string(date.year);
    switch (unit) {
        case PeriodUnit::Day: return {IsoDateText(date), date, date};
        case PeriodUnit::Week: {
            const long monday = DayNumber(date) - WeekdayOf(DayNumber(date));
            // The Thursday decides both year and number, so a week across New Year gets one label
            // from either side. 2021-01-01 is a Friday: its Monday is 2020-12-28, its Thursday
            // 2020-12-31, 365 days after January 1, so 365 / 7 + 1 gives "2020-W53".
            const CalendarDate thursday = DateOfDayNumber(monday + 3);
            const long week = (monday + 3 - DayNumber({thursday.year, 1, 1})) / 7 + 1;
            return {std::to_string(thursday.year) + "-W" + TwoDigits(static_cast<int>(week)), DateOfDayNumber(monday),
                    DateOfDayNumber(monday + 6)};
        }
        case PeriodUnit::Month: {
            // The month ends the day before the next one starts, which leaves month lengths and
            // leap years to the day-number functions.
            const CalendarDate next = date.month == 12 ? CalendarDate{date.year + 1, 1, 1}
                                                       : CalendarDate{date.year, date.month + 1, 1};
            return {year + "-" + TwoDigits(date.month), {date.year, date.month, 1},
                    DateOfDayNumber(DayNumber(next) - 1)};
        }
        case PeriodUnit::Year: break;
    }
    return {year, {date.year, 1, 1}, {date.year, 12, 31}};
}

void PeriodTotals::Add(const DayRecord& record) {
    for (std::size_t i = 0; i < kDayFields.size(); ++i) sums[i] += FieldValue(record, kDayFields[i]);
    ++days;
}

// Merging adds raw sums, activity included, so the later mean is weighted by days: sums of 100
// over 2 days and 20 over 1 give 40, not the 35 of averaging two means. The period itself is left
// as it was.
void PeriodTotals::Add(const PeriodTotals& other) {
    for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += other.sums[i];
    days += other.days;
    missing += other.missing;
}

std::optional<std::int64_t> PeriodTotals::Value(const DayField& field) const {
    if (days == 0) return std::nullopt;
    // The index comes from the field's address, so the caller must pass an element of kDayFields
    // itself, not a copy.
    const auto index = static_cast<std::size_t>(&field - kDayFields.data());
    return index == kActivity ? RoundedMean(sums[index], days) : sums[index];
}

namespace {

// Row pairs its cells with these names by position, so the order and the skipping of fields
// without a screen label must match there.
std::vector<std::string> PeriodColumns() {
    std::vector<std::string> columns = {"period", "first", "last", "days", "missing"};
    for (const DayField& field : kDayFields) {
        if (!field.screenLabel.empty()) columns.emplace_back(field.name);
    }
    return columns;
}

}  // namespace

std::string PeriodWriter::Begin() const {
    if (format_ == SheetFormat::Json) return "[\n";
    const char separator = format_ == SheetFormat::Csv ? ',' : '\t';
    std::string line;
    for (const std::string& column : PeriodColumns()) line += (line.empty() ? "" : std::string(1, separator)) + column;
    return line + (format_ == SheetFormat::Csv ? "\r\n" : "\n");
}

std::string PeriodWriter::Row(const PeriodTotals& totals) {
    // Every cell is ASCII with no separator, quote or line end in it.
    std::vector<std::string> cells = {totals.period.label, IsoDateText(totals.period.first),
                                      IsoDateText(totals.period.last), std::to_string(totals.days),
                                      std::to_string(totals.missing)};
    for (const DayField& field : kDayFields) {
        if (field.screenLabel.empty()) continue;
        const std::optional<std::int64_t> value = totals.Value(field);
        cells.push_back(value ? std::to_string(*value) : format_ == SheetFormat::Json ? "null" : "");
    }
    std::string line;
    if (format_ == SheetFormat::Json) {
        const std::vector<std::string> columns = PeriodColumns();
        // The comma goes before every object but the first, so no row needs to know whether
        // another follows; End then adds the last line end.
        line = anyRow_ ? ",\n  {" : "  {";
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // The label and the two dates are quoted; the cells after them are numbers or null.
            const bool text = i < 3;
            line += (i > 0 ? ", \"" : "\"") + columns[i] + "\": " + (text ? "\"" + cells[i] + "\"" : cells[i]);
        }
        anyRow_ = true;
        return line + "}";
    }
    const char separator = format_ == SheetFormat::Csv ? ',' : '\t';
    for (const std::string& cell : cells) line += (line.empty() ? "" : std::string(1, separator)) + cell;
    return line + (format_ == SheetFormat::Csv ? "\r\n" : "\n");
}

std::string PeriodWriter::End() const {
    if (format_ != SheetFormat::Json) return "";
    return anyRow_ ? "\n]\n" : "]\n";
}

void ForEachPeriod(HistoryDatabase& database, const HistoryBoard& board, const DayFilter& filter, PeriodUnit unit,
                   const std::function<void(const PeriodTotals&)>& visit) {
    // The board's own first and last day bound what counts as missing, as
    // for --gaps: days before the first were never the board's to collect.
    std::optional<long> first;
    std::optional<long> last;
    if (const std::optional<DaySpan> span = DatedSpan(database, board)) {
        first = std::max(DayNumber(span->first), filter.from ? DayNumber(*filter.from) : DayNumber(span->first));
        last = std::min(DayNumber(span->last), filter.to ? DayNumber(*filter.to) : DayNumber(span->last));
    }
    std::optional<PeriodTotals> current;
    // Ends the current period: its missing days are those of its calendar
    // days within the span that no collect stored.
    const auto finish = [&] {
        // A week whose Wednesday is the span's first day counts 5 days from there; with 3
        // collected, 2 are missing.
        const long from = std::max(DayNumber(current->period.first), *first);
        const long to = std::min(DayNumber(current->period.last), *last);
        current->missing = std::max(0L, to - from + 1 - current->days);
        // The visitor gets a reference to the open period, which is overwritten next, so it must
        // copy what it keeps.
        visit(*current);
    };
    // Every period from the current one's next up to the one holding `day`.
    const auto reach = [&](long day) {
        if (!current) current = PeriodTotals{PeriodOf(DateOfDayNumber(*first), unit)};
        // From March to a day in June this visits March, April and May, the latter two with no
        // days, and leaves June open.
        while (DayNumber(current->period.last) < day) {
            finish();
            current = PeriodTotals{PeriodOf(DateOfDayNumber(DayNumber(current->period.last) + 1), unit)};
        }
    };
    // Days must arrive in ascending order, as reach only moves forward: an earlier day would be
    // added to whichever period is open.
    ForEachDay(database, board, {true, filter.from, filter.to}, [&](const HistoryDay& day) {
        reach(DayNumber(*day.date));
        current->Add(day.record);
    });
    // The last period is closed only here, and periods after the last collected day are still
    // visited. A range wholly outside the board's days leaves first above last, and nothing is
    // visited.
    if (first && last && *first <= *last) {
        reach(*last);
        finish();
    }
}

}  // namespace duvo::stat
