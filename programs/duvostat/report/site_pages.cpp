/*
 * Turns a board's history of days into the files of a static site and hands each one to the
 * caller's function as it is made. BuildSite sets up a SiteWriter, which indexes the dated days in
 * a HistoryCalendar; its Build makes the fixed pages, then a page a year and a month, then the
 * data files and the style sheet. Section methods return markup, page methods join it into a Page,
 * and Wrap adds the head, navigation and footer. Year and month pages carry a key hashed from what
 * they show, by which the caller may say that an earlier copy still holds. The names made here
 * must stay in step with IsSiteFileName at the end.
 */
#include "programs/duvostat/report/site_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#include "programs/duvostat/report/history_report.h"
#include "programs/duvostat/pc_text.h"
#include "programs/duvostat/report/site_calendar.h"
#include "programs/duvostat/report/site_chart.h"
#include "programs/duvostat/report/site_data.h"
#include "programs/duvostat/report/site_html.h"
#include "programs/duvostat/report/viewer_folder.h"

namespace duvo::stat {

namespace {

// Several texts say 10 in words of their own (the data page, the note under the picture), so a
// change here needs them changed too.
constexpr int kPictureDays = 10;
// Serves the overview's recent days, the 30-day averages and the days YearKey looks back. Headings
// such as "30-day average" and "Last 30 days" are written out and do not follow it.
constexpr int kRecentDays = 30;
constexpr int kTrendDays = 90;
constexpr int kTopDays = 10;

// Puts the text in as it is: callers pass numbers or markup already escaped.
std::string Cell(const std::string& text) { return "<td>" + text + "</td>"; }

// Begins with a space so that it can follow a tag's name or another attribute directly. The value
// is not escaped here.
std::string Attribute(std::string_view name, const std::string& value) {
    return " " + std::string(name) + "=\"" + value + "\"";
}

// Both dates belong to the period, so a single day carries the same date twice.
std::string PeriodAttributes(const Period& period) {
    return Attribute("data-from", IsoDateText(period.from)) + Attribute("data-to", IsoDateText(period.to));
}

// A sum of daily percentages means nothing, so a row of totals shows the average for Activity, and
// the attribute on the cell says so.
std::string TotalCell(const Sums& sums, Field field) {
    if (field == Field::Activity) {
        return "<td" + Attribute("data-average", std::string(InfoOf(field).key)) + ">" +
               OneDecimal(sums.Average(field)) + "</td>";
    }
    return "<td" + Attribute("data-total", std::string(InfoOf(field).key)) + ">" + WholeNumber(sums.Total(field)) +
           "</td>";
}

std::string AverageCell(const Sums& sums, Field field) {
    return "<td" + Attribute("data-average", std::string(InfoOf(field).key)) + ">" + OneDecimal(sums.Average(field)) +
           "</td>";
}

// `extra` is ready markup for headings between the first column and the fields; rows under it must
// add the same number of cells.
std::string HeadRow(const std::string& first, const std::vector<Field>& fields, const std::string& extra = "") {
    std::string row = "<thead><tr><th scope=\"col\">" + first + "</th>" + extra;
    for (const Field field : fields) row += "<th scope=\"col\">" + std::string(InfoOf(field).label) + "</th>";
    return row + "</tr></thead>\n";
}

// Activity is held in tenths of a percent: 123 gives "12.3". The sign is written apart because -5
// / 10 is 0 in whole numbers and would lose it; -5 gives "-0.5".
std::string DayValue(const DayRecord& record, Field field) {
    const long value = FieldValue(record, field);
    if (field != Field::Activity) return WholeNumber(value);
    const long magnitude = value < 0 ? -value : value;
    return (value < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
}

std::string DaysText(long days) { return std::to_string(days) + (days == 1 ? " day" : " days"); }

std::string GapText(const Gap& gap) {
    return gap.from == gap.to ? DateTime(gap.from) : DateTime(gap.from) + " to " + DateTime(gap.to);
}

// The site's one style of page.
struct Page {
    std::string file;
    std::string title;  // escaped
    // The navigation entry to mark as current, by its file. A month's page gives "months.html",
    // since it has no entry of its own.
    std::string navCurrent;
    std::string body;
    // The pages of the whole history say when it was last collected; a
    // period's page does not, so it changes only with its own days.
    bool showsLastCollect = true;
};


// `file` is both the link and what a page's navCurrent is compared with, so the two must be
// spelled alike.
struct NavEntry {
    const char* file;
    const char* label;
};
constexpr NavEntry kNav[] = {{"index.html", "Overview"}, {"months.html", "Months"}, {"years.html", "Years"},
                             {"days.html", "All days"},  {"data.html", "Data"}};

// Makes the pages of one source, which it holds by reference and which must outlive it. The
// calendar holds the dated days; days without a date are reached through the source. Methods that
// ask for the first or last day, or open what Within returns without a test, need a calendar that
// is not empty, and the page methods and Build check that before calling them.
class SiteWriter {
public:
    explicit SiteWriter(const SiteSource& source)
        : source_(source), calendar_(source.days), name_(BoardText(source.board.name)) {}

    // Files go to `take` one at a time, so the site is not held in memory as a whole. A year or
    // month page that `kept` accepts is neither made nor passed to `take`.
    void Build(const std::function<void(const SiteFile&)>& take, const KeptPage& kept) {
        // The five fixed pages use the empty default key and are made on each run; they show
        // figures of the whole history, which a new day changes.
        const auto add = [&](const Page& page, const std::string& key = "") { take({page.file, Wrap(page), key}); };
        // Without a `kept` function nothing is kept and all pages are made.
        const auto keep = [&](const std::string& name, const std::string& key) { return kept && kept(name, key); };
        add(Overview());
        add(Months());
        add(Years());
        add(AllDays());
        add(DataPage());
        if (!calendar_.Empty()) {
            // Each year from the first to the last overlaps the history, which YearContext relies
            // on.
            for (int year = calendar_.First().year; year <= calendar_.Last().year; ++year) {
                // The key is worked out before the page, so a kept page costs the hashing of its
                // days but not its tables and charts.
                const std::string yearKey = YearKey(year);
                if (!keep(YearFile(year), yearKey)) add(YearPage(year), yearKey);
                for (int month = 1; month <= 12; ++month) {
                    // Leaves out the months outside the history, which MonthContext could not
                    // handle. With days from 14 March 1998 on, January and February 1998 get no
                    // page.
                    if (!calendar_.Within(MonthPeriod(year, month))) continue;
                    const std::string monthKey = MonthKey(year, month);
                    if (!keep(MonthFile(year, month), monthKey)) add(MonthPage(year, month), monthKey);
                }
            }
        }
        DataFiles(source_, calendar_, take);
        take({"style.css", SiteCss(), ""});
    }

private:
    // Title and body go in as markup, so they must be escaped before they get here; name_ already
    // is.
    std::string Wrap(const Page& page) const {
        std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                           "<meta name=\"color-scheme\" content=\"dark light\">\n"
                           "<title>" + page.title + " \u00B7 " + name_ + "</title>\n"
                           "<meta name=\"description\" content=\"" + page.title + ": the daily statistics of " +
                           name_ + "\">\n"
                           "<meta property=\"og:title\" content=\"" + page.title + " \u00B7 " + name_ + "\">\n"
                           "<meta property=\"og:image\" content=\"" + std::string(kSiteChart) + "\">\n"
                           "<link rel=\"stylesheet\" href=\"style.css\">\n"
                           "<link rel=\"icon\" href=\"favicon.svg\" type=\"image/svg+xml\">\n"
                           "<link rel=\"alternate\" type=\"application/atom+xml\" href=\"feed.xml\" title=\"" + name_ +
                           ": a day at a time\">\n</head>\n<body>\n<header class=\"site\">\n<p class=\"board\">" +
                           name_ + "</p>\n<nav aria-label=\"The report's pages\"><ul>\n";
        for (const NavEntry& entry : kNav) {
            // Marks the entry the page belongs to, which for a year or month page is the list it
            // is reached from.
            html += std::string("<li><a href=\"") + entry.file + "\"" +
                    (page.navCurrent == entry.file ? " aria-current=\"page\"" : "") + ">" + entry.label + "</a></li>\n";
        }
        html += "</ul></nav>\n</header>\n<main>\n" + page.body + "</main>\n<footer>\n<p>";
        if (page.showsLastCollect && !source_.lastCollected.empty()) {
            html += "Last collected <time datetime=\"" + EscapeHtml(source_.lastCollected) + "\">" +
                    EscapeHtml(CollectTimeText(source_.lastCollected)) + "</time>. ";
        }
        html += "Sysop " + BoardText(source_.board.sysop) + ". Made by duvostat from the board's history; the "
                "<a href=\"data.html\">data</a> is beside the pages.</p>\n</footer>\n</body>\n</html>\n";
        return html;
    }

    static std::string CollectTimeText(const std::string& iso) {
        // "2001-03-17T06:05:00Z" as "2001-03-17 06:05 UTC".
        if (iso.size() >= 16 && iso[10] == 'T') return iso.substr(0, 10) + " " + iso.substr(11, 5) + " UTC";
        return iso;
    }

    // The count takes in days without a calendar date, while the span and the missing days come
    // from the calendar; the numbers therefore need not add up when some days are undated.
    std::string Summary() const {
        std::string text = "<p class=\"summary\">" + DaysText(static_cast<long>(source_.days.size())) + " collected";
        if (!calendar_.Empty()) {
            const long missing = calendar_.MissingIn(calendar_.All());
            text += ", " + DateTime(calendar_.First()) + " to " + DateTime(calendar_.Last());
            text += missing == 0 ? "; no day missing" : "; " + DaysText(missing) + " never collected";
        }
        return text + ".</p>\n";
    }

    // One value a calendar day of the period, nothing for a day not held.
    std::vector<std::optional<double>> Series(const Period& period, Field field) const {
        std::vector<std::optional<double>> values;
        // Entry i stands for the day `from` + i, and Chart turns an index back into a date by that
        // rule. A day not held must therefore take up a place, left empty so that it is not read
        // as a zero.
        for (long n = DayNumber(period.from); n <= DayNumber(period.to); ++n) {
            const HistoryDay* day = calendar_.AtNumber(n);
            if (!day) {
                values.emplace_back();
            } else {
                const double value = static_cast<double>(FieldValue(day->record, field));
                // Tenths of a percent become percent, so 123 is drawn as 12.3.
                values.emplace_back(field == Field::Activity ? value / 10 : value);
            }
        }
        return values;
    }

    // Adds private posts to public ones, day by day. Both series cover the same period and are
    // empty for the same days, so a value in one means there is a value in the other.
    std::vector<std::optional<double>> PostsSeries(const Period& period) const {
        std::vector<std::optional<double>> values = Series(period, Field::PublicPosts);
        const std::vector<std::optional<double>> privates = Series(period, Field::PrivatePosts);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i]) *values[i] += *privates[i];
        }
        return values;
    }

    std::string Chart(const std::string& id, const std::string& what, int colour, const Period& period,
                      std::vector<std::optional<double>> values, std::vector<ChartLine> lines = {}) const {
        const long missing = calendar_.MissingIn(period);
        // The first of equal days is kept, since a later one must be greater to replace it. It
        // stays empty when the period holds no day, and the description then names no highest.
        std::optional<std::size_t> busiest;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i] && (!busiest || *values[i] > *values[*busiest])) busiest = i;
        }
        std::string description = what + " from " + IsoDateText(period.from) + " to " + IsoDateText(period.to) +
                                  ", one bar a day";
        if (busiest) {
            char highest[64];
            // Prints no needless zeros: 42 stays "42" and 12.5 stays "12.5".
            std::snprintf(highest, sizeof highest, "%g", *values[*busiest]);
            // The index is counted from the period's first day: with a period from 2001-01-01,
            // index 4 is 2001-01-05.
            description += "; the highest is " + std::string(highest) + " on " +
                           IsoDateText(DateOfDayNumber(DayNumber(period.from) + static_cast<long>(*busiest)));
        }
        if (missing > 0) description += "; " + DaysText(missing) + " never collected are shaded";
        description += ". The numbers are in the tables.";
        // The values are moved away here, so whatever needs them, like the highest day above, must
        // come earlier.
        const DailyChart chart{id, what + ", " + PeriodText(period), description, colour, period.from,
                               std::move(values), std::move(lines)};
        return "<figure class=\"chart\">\n" + DailyChartSvg(chart) + "<figcaption>" + EscapeHtml(what) + ", " +
               EscapeHtml(PeriodText(period)) + "</figcaption>\n</figure>\n";
    }

    // Says whether the calls chart gets the line of averages; year pages ask for it.
    enum class Trend { None, Monthly };

    // A year's bars are thin, so its calls also get the 30-day average's line.
    std::string PeriodCharts(const std::string& id, const Period& period, Trend trend = Trend::None) const {
        std::vector<ChartLine> lines;
        // The average on the period's first day reaches 29 days back before it. YearKey hashes
        // those days as well, and must go on doing so while this line is drawn.
        if (trend == Trend::Monthly) lines.push_back({"30-day average", 15, MovingAverage(period, Field::Calls, kRecentDays)});
        // `id` goes in front of each chart's own name, so that two sets of charts on one page do
        // not share element ids.
        return "<div class=\"charts\">\n" +
               Chart(id + "-calls", "Calls a day", 11, period, Series(period, Field::Calls), std::move(lines)) +
               Chart(id + "-activity", "Activity a day (%)", 12, period, Series(period, Field::Activity)) +
               Chart(id + "-posts", "Posts a day", 14, period, PostsSeries(period)) +
               Chart(id + "-new-users", "New users a day", 10, period, Series(period, Field::NewUsers)) + "</div>\n";
    }

    // ToMonth makes each date a link to its month's page, for the list of all days; None writes
    // the plain date, for tables that already show every field.
    enum class DateLink { None, ToMonth };

    // A row a day of the period with the fields' values, and a row for each
    // run of days never collected.
    std::string DayRows(const Period& period, const std::vector<Field>& fields, DateLink link) const {
        const std::vector<Gap> gaps = calendar_.GapsIn(period);
        std::string html;
        // Walks the gaps alongside the days, so GapsIn must give them in date order, each starting
        // within the period. A gap that started earlier would match no day and hold up those after
        // it.
        std::size_t nextGap = 0;
        for (long n = DayNumber(period.from); n <= DayNumber(period.to); ++n) {
            const HistoryDay* day = calendar_.AtNumber(n);
            if (!day) {
                // The row is written on the gap's first day and its other days are passed over: a
                // gap from the 5th to the 7th gives one row, at the 5th.
                if (nextGap < gaps.size() && DayNumber(gaps[nextGap].from) == n) {
                    const Gap& gap = gaps[nextGap++];
                    // Spans the fields' columns, so the row stays as wide as the others.
                    html += "<tr class=\"gap\"><th scope=\"row\">" + GapText(gap) + "</th><td colspan=\"" +
                            std::to_string(fields.size()) + "\">" + DaysText(gap.Days()) + " never collected</td></tr>\n";
                }
                continue;
            }
            // The calendar finds days by their date, so a day it returns has one.
            const std::string date = link == DateLink::ToMonth
                                         ? "<a class=\"date\" href=\"" + MonthFile(day->date->year, day->date->month) +
                                               "\">" + IsoDateText(*day->date) + "</a>"
                                         : DateTime(*day->date);
            html += "<tr data-day=\"" + IsoDateText(*day->date) + "\"><th scope=\"row\">" + date + "</th>";
            for (const Field field : fields) html += Cell(DayValue(day->record, field));
            html += "</tr>\n";
        }
        return html;
    }

    // A table a group of fields: a row a day of the period (a gap a row of
    // its own), the period's totals and averages at the foot.
    std::string DayTables(const std::string& id, const Period& period) const {
        // Summed once here, as the feet of all the groups' tables show parts of the same sums.
        const Sums sums = calendar_.SumOf(period);
        std::string html = "<div class=\"tables\">\n";
        for (const FieldGroup& group : FieldGroups()) {
            // The group's id is added to the caller's, which keeps the ids of the tables on a page
            // apart.
            html += "<div class=\"table\"><table class=\"days-" + std::string(group.id) + "\" id=\"" + id + "-" +
                    std::string(group.id) + "\">\n<caption>" + std::string(group.title) + " each day, " +
                    PeriodText(period) + "</caption>\n" + HeadRow("Date", group.fields) + "<tbody>\n";
            html += DayRows(period, group.fields, DateLink::None);
            html += "</tbody>\n<tfoot>\n<tr" + PeriodAttributes(period) + "><th scope=\"row\">Total, " +
                    DaysText(sums.days) + "</th>";
            // Activity shows its average in this row too, by way of TotalCell.
            for (const Field field : group.fields) html += TotalCell(sums, field);
            html += "</tr>\n<tr" + PeriodAttributes(period) + "><th scope=\"row\">Average a day</th>";
            for (const Field field : group.fields) html += AverageCell(sums, field);
            html += "</tr>\n</tfoot>\n</table></div>\n";
        }
        return html + "</div>\n";
    }

    // One line of a table by month or year: the label, which may hold a link, and the part of the
    // period inside the history.
    struct PeriodRow {
        std::string label;  // markup
        Period period;
    };

    // A table a group of fields: a row a period (a month, a year) with its
    // totals, and the whole span's at the foot.
    std::string PeriodTables(const std::string& id, const std::string& what, const std::string& head,
                             const std::vector<PeriodRow>& rows, const std::optional<PeriodRow>& foot) const {
        // Each period's sums once, for all of its tables.
        std::vector<Sums> rowSums;
        // rowSums[i] belongs to rows[i]; both are walked by the same index below.
        rowSums.reserve(rows.size());
        for (const PeriodRow& period : rows) rowSums.push_back(calendar_.SumOf(period.period));
        // Without a foot these sums stay at their defaults and are not shown.
        const Sums footSums = foot ? calendar_.SumOf(foot->period) : Sums{};
        std::string html = "<div class=\"tables\">\n";
        for (const FieldGroup& group : FieldGroups()) {
            // Told by address, which works because FieldGroups hands out the same list on each
            // call. A version that built a new list each time would lose the Days and Missing
            // columns.
            const bool first = &group == &FieldGroups().front();
            html += "<div class=\"table\"><table class=\"periods-" + std::string(group.id) + "\" id=\"" + id + "-" +
                    std::string(group.id) + "\">\n<caption>" + std::string(group.title) + " by " + what +
                    "</caption>\n" +
                    HeadRow(head, group.fields,
                            first ? "<th scope=\"col\">Days</th><th scope=\"col\">Missing</th>" : "") +
                    "<tbody>\n";
            // Used for the body and the foot alike, so both have the same columns as the heading.
            const auto row = [&](const PeriodRow& period, const Sums& sums) {
                std::string tr = "<tr" + PeriodAttributes(period.period) + "><th scope=\"row\">" + period.label + "</th>";
                // The days are counted once, in the first table.
                if (first) tr += Cell(std::to_string(sums.days)) + Cell(std::to_string(calendar_.MissingIn(period.period)));
                for (const Field field : group.fields) tr += TotalCell(sums, field);
                return tr + "</tr>\n";
            };
            for (std::size_t i = 0; i < rows.size(); ++i) html += row(rows[i], rowSums[i]);
            html += "</tbody>\n";
            if (foot) html += "<tfoot>\n" + row(*foot, footSums) + "</tfoot>\n";
            html += "</table></div>\n";
        }
        return html + "</div>\n";
    }

    // Gives a row for each month in the history, or for those of one year. The calendar's first
    // and last months are cut to the days it spans, and their rows carry the cut period, so sums
    // and missing days do not count days outside it.
    std::vector<PeriodRow> MonthRows(std::optional<int> onlyYear) const {
        std::vector<PeriodRow> rows;
        if (calendar_.Empty()) return rows;
        for (int year = calendar_.First().year; year <= calendar_.Last().year; ++year) {
            // The year's page passes its own year; the page of all months passes nothing.
            if (onlyYear && year != *onlyYear) continue;
            for (int month = 1; month <= 12; ++month) {
                if (const auto period = calendar_.Within(MonthPeriod(year, month))) {
                    rows.push_back({"<a class=\"date\" href=\"" + MonthFile(year, month) + "\">" +
                                        std::string(MonthName(month).substr(0, 3)) + " " + std::to_string(year) + "</a>",
                                    *period});
                }
            }
        }
        return rows;
    }

    // "1–17 January 2001, so far", "14–31 March 1998, from the first day collected".
    std::string PeriodStatus(const Period& whole, const Period& held) const {
        std::string text = PeriodText(held);
        // Tested first, so a period that both begins late and is not finished, such as a history
        // of 14 to 17 March, says "so far" and not that it begins with the first day collected.
        if (held.to < whole.to) return text + ", so far";
        if (whole.from < held.from) return text + ", from the first day collected";
        return text;
    }

    // Writes, for 17 days with 2 missing, "17 days: 15 collected, 2 never collected" and the gaps
    // in brackets. The period passed must be the held part, or days before the history began would
    // be listed as missing.
    std::string Counts(const Period& held) const {
        const long missing = calendar_.MissingIn(held);
        const Sums sums = calendar_.SumOf(held);
        std::string text = "<p class=\"counts\" data-days-collected=\"" + std::to_string(sums.days) +
                           "\" data-days-missing=\"" + std::to_string(missing) + "\">" + DaysText(held.Days()) + ": " +
                           std::to_string(sums.days) + " collected";
        if (missing > 0) {
            text += ", " + std::to_string(missing) + " never collected (";
            bool firstGap = true;
            for (const Gap& gap : calendar_.GapsIn(held)) {
                text += (firstGap ? "" : ", ") + GapText(gap);
                firstGap = false;
            }
            text += ")";
        }
        return text + ".</p>\n";
    }

    // An empty file name leaves that link out, so callers may pass its text either way.
    std::string Neighbours(const std::string& label, const std::string& previous, const std::string& previousText,
                           const std::string& next, const std::string& nextText) const {
        std::string html = "<nav class=\"neighbours\" aria-label=\"" + label + "\"><ul>\n";
        if (!previous.empty()) html += "<li><a href=\"" + previous + "\" rel=\"prev\">" + previousText + "</a></li>\n";
        if (!next.empty()) html += "<li><a href=\"" + next + "\" rel=\"next\">" + nextText + "</a></li>\n";
        return html + "</ul></nav>\n";
    }

    // What a period's page is made from, beyond its own days.
    struct PeriodContext {
        // The full calendar month or year, used for the neighbours and to tell whether the period
        // is complete.
        Period whole;
        // The part of it inside the history, which the counts, charts and tables cover.
        Period held;
        bool hasBefore = false;
        bool hasAfter = false;
    };

    // Needs a month that overlaps the history, since it opens what Within returns without a test.
    // Build makes sure of it.
    PeriodContext MonthContext(int year, int month) const {
        const Period whole = MonthPeriod(year, month);
        // Stepping one day over the edge finds the neighbour across a year's end as well: 1
        // January 2001 less a day is in December 2000.
        const CalendarDate before = DateOfDayNumber(DayNumber(whole.from) - 1);
        const CalendarDate after = DateOfDayNumber(DayNumber(whole.to) + 1);
        return {whole, *calendar_.Within(whole), calendar_.Within(MonthPeriod(before.year, before.month)).has_value(),
                calendar_.Within(MonthPeriod(after.year, after.month)).has_value()};
    }

    // A neighbouring year needs no look in the calendar, as Build makes a page for each year
    // between the first and the last.
    PeriodContext YearContext(int year) const {
        const Period whole = YearPeriod(year);
        return {whole, *calendar_.Within(whole), year > calendar_.First().year, year < calendar_.Last().year};
    }

    // Everything a period's page shows: the board's texts, the period and
    // its neighbours, and each day from `from` on (a year's charts average
    // over the 30 days up to each of its days, some before the year).
    std::string PeriodKey(std::string_view kind, const PeriodContext& context, long from) const {
        // Whatever a year or month page shows has to go in here. If a page begins to show
        // something more, it must be added, or a kept page would stay as it was when that value
        // changes.
        InputHash hash;
        // Sets a month's key apart from a year's, even when both cover the same days.
        hash.Bytes(kind);
        hash.Bytes(source_.board.name);
        // The sysop's name stands in each page's footer.
        hash.Bytes(source_.board.sysop);
        hash.Number(source_.viewer);
        // The first number says which month or year it is; the other two move the key when the
        // history grows at either end, even if the new days hold nothing.
        for (const long n : {DayNumber(context.whole.from), DayNumber(context.held.from), DayNumber(context.held.to)}) {
            hash.Number(n);
        }
        // A neighbour's first appearance adds a link: the first day of February changes January's
        // page, though none of January's days changed.
        hash.Number(context.hasBefore);
        hash.Number(context.hasAfter);
        for (long n = from; n <= DayNumber(context.held.to); ++n) {
            const HistoryDay* day = calendar_.AtNumber(n);
            // Says whether the day is held before its contents follow, so a missing day leaves a
            // mark of its own in the hash.
            hash.Number(day != nullptr);
            if (day == nullptr) continue;
            hash.Bytes(day->dateText);
            // Takes the record as raw memory, so a change in a byte that no page shows, or in the
            // record's layout, also gives a new key. That errs towards making a page again.
            hash.Bytes({reinterpret_cast<const char*>(&day->record), sizeof day->record});
            // A day stored again at another time changes the key even when its numbers stayed the
            // same.
            hash.Bytes(day->storedAt);
        }
        return hash.Hex();
    }

    // A month's charts have no line of averages, so its own days are enough.
    std::string MonthKey(int year, int month) const {
        const PeriodContext context = MonthContext(year, month);
        return PeriodKey("month", context, DayNumber(context.held.from));
    }

    // Starts 29 days early for the moving average: for a year held from 1 January 2001 the hash
    // begins at 3 December 2000.
    std::string YearKey(int year) const {
        const PeriodContext context = YearContext(year);
        return PeriodKey("year", context, DayNumber(context.held.from) - (kRecentDays - 1));
    }

    // The context is worked out as for MonthKey, so the key and the page speak of the same period.
    // What is added to the page must also go into the key.
    Page MonthPage(int year, int month) const {
        const auto [whole, held, hasBefore, hasAfter] = MonthContext(year, month);
        const std::string title = std::string(MonthName(month)) + " " + std::to_string(year);
        std::string body = "<h1>" + title + "</h1>\n<p class=\"status\">" + PeriodStatus(whole, held) + "</p>\n" +
                           Counts(held);
        // Worked out again for the neighbours' names and files; the context says whether those
        // months have pages.
        const CalendarDate before = DateOfDayNumber(DayNumber(whole.from) - 1);
        const CalendarDate after = DateOfDayNumber(DayNumber(whole.to) + 1);
        // The texts are made for both sides, and Neighbours drops the one whose file is empty.
        body += Neighbours("Other months", hasBefore ? MonthFile(before.year, before.month) : "",
                           std::string(MonthName(before.month)) + " " + std::to_string(before.year),
                           hasAfter ? MonthFile(after.year, after.month) : "",
                           std::string(MonthName(after.month)) + " " + std::to_string(after.year));
        body += "<p><a href=\"" + YearFile(year) + "\">The year " + std::to_string(year) + "</a></p>\n";
        body += "<section aria-labelledby=\"charts-title\">\n<h2 id=\"charts-title\">Charts</h2>\n" +
                PeriodCharts("month", held) + "</section>\n";
        body += "<section aria-labelledby=\"days-title\">\n<h2 id=\"days-title\">Each day</h2>\n" +
                DayTables("month", held) + "</section>\n";
        // Marked as a page of the months list, and without the time of the last collect, which
        // would change all of these pages at each collect.
        return {MonthFile(year, month), title, "months.html", body, false};
    }

    // Unlike a month's page it has no row a day: it draws each day in its charts and sums them by
    // month in its tables.
    Page YearPage(int year) const {
        const auto [whole, held, hasBefore, hasAfter] = YearContext(year);
        const std::string title = "The year " + std::to_string(year);
        std::string body = "<h1>" + title + "</h1>\n<p class=\"status\">" + PeriodStatus(whole, held) + "</p>\n" +
                           Counts(held);
        body += Neighbours("Other years", hasBefore ? YearFile(year - 1) : "", std::to_string(year - 1),
                           hasAfter ? YearFile(year + 1) : "", std::to_string(year + 1));
        body += "<section aria-labelledby=\"charts-title\">\n<h2 id=\"charts-title\">Charts</h2>\n" +
                PeriodCharts("year", held, Trend::Monthly) + "</section>\n";
        // The rows are the year's months cut to the history, and the foot is the held part of the
        // year, so the rows add up to the foot.
        body += "<section aria-labelledby=\"months-title\">\n<h2 id=\"months-title\">By month</h2>\n" +
                PeriodTables("year", "month, " + std::to_string(year), "Month", MonthRows(year),
                             PeriodRow{"The year", held}) +
                "</section>\n";
        return {YearFile(year), title, "years.html", body, false};
    }

    // An empty calendar has no span for the foot, so the tables are made when there is a dated
    // day; otherwise a sentence says why there are none.
    Page Months() const {
        std::string body = "<h1>Months</h1>\n" + Summary();
        if (calendar_.Empty()) {
            body += "<p>No day has a date of the MM/DD/YY form, so there are no months.</p>\n";
        } else {
            body += PeriodTables("months", "month", "Month", MonthRows(std::nullopt), PeriodRow{"All time", calendar_.All()});
        }
        return {"months.html", "Months", "months.html", body};
    }

    Page Years() const {
        std::string body = "<h1>Years</h1>\n" + Summary();
        if (calendar_.Empty()) {
            body += "<p>No day has a date of the MM/DD/YY form, so there are no years.</p>\n";
        } else {
            // Built like the month rows: each year is cut to the days the history spans, so the
            // first and last may cover less than a year.
            std::vector<PeriodRow> rows;
            for (int year = calendar_.First().year; year <= calendar_.Last().year; ++year) {
                if (const auto period = calendar_.Within(YearPeriod(year))) {
                    rows.push_back({"<a href=\"" + YearFile(year) + "\">" + std::to_string(year) + "</a>", *period});
                }
            }
            body += PeriodTables("years", "year", "Year", rows, PeriodRow{"All time", calendar_.All()});
        }
        return {"years.html", "Years", "years.html", body};
    }

    // Shows the dated days from the calendar, then those without a date from the source. Together
    // they account for each day that Summary counts.
    Page AllDays() const {
        std::string body = "<h1>All days</h1>\n" + Summary();
        if (!calendar_.Empty()) {
            body += "<p>Every field of each day is on its month's page; here are the calls, a row a day, with the "
                    "days never collected marked.</p>\n";
            const Period all = calendar_.All();
            const Sums sums = calendar_.SumOf(all);
            // The same three fields must be used for the heading, the rows and the foot, which
            // each walk this list.
            const std::vector<Field> fields = {Field::Activity, Field::Calls, Field::NewUsers};
            body += "<div class=\"table\"><table class=\"days-calls\" id=\"all-days\">\n<caption>Each day, " +
                    PeriodText(all) + "</caption>\n" + HeadRow("Date", fields) + "<tbody>\n";
            body += DayRows(all, fields, DateLink::ToMonth);
            body += "</tbody>\n<tfoot>\n<tr" + PeriodAttributes(all) + "><th scope=\"row\">Total, " + DaysText(sums.days) +
                    "</th>";
            for (const Field field : fields) body += TotalCell(sums, field);
            body += "</tr>\n</tfoot>\n</table></div>\n";
        }
        // Pointers into the source's own days, which outlive this method.
        std::vector<const HistoryDay*> undated;
        for (const HistoryDay& day : source_.days) {
            if (!day.date) undated.push_back(&day);
        }
        if (!undated.empty()) {
            body += "<h2>Days with no calendar date</h2>\n<p>These days' dates are not of the MM/DD/YY form, so they "
                    "are kept under their own text and counted in no period.</p>\n"
                    "<div class=\"table\"><table id=\"undated-days\">\n<caption>Days kept under their own date text"
                    "</caption>\n" + HeadRow("Date text", {Field::Activity, Field::Calls, Field::NewUsers}) +
                    "<tbody>\n";
            for (const HistoryDay* day : undated) {
                // The date's text comes from the board and may hold anything, so it goes through
                // BoardText.
                body += "<tr><th scope=\"row\">" + BoardText(day->dateText) + "</th>";
                for (const Field field : {Field::Activity, Field::Calls, Field::NewUsers}) {
                    body += Cell(DayValue(day->record, field));
                }
                body += "</tr>\n";
            }
            body += "</tbody>\n</table></div>\n";
        }
        return {"days.html", "All days", "days.html", body};
    }

    Page DataPage() const {
        // The badge's width is asked of the code for the data files, so that the page keeps room
        // for the badge as it is made. The example for embedding is escaped, so the browser shows
        // its text and does not load it as a frame.
        std::string body = "<h1>Data</h1>\n<p>The history behind these pages, for other programs.</p>\n<dl class=\"files\">\n"
                           "<dt><a href=\"history.json\">history.json</a></dt><dd>Every day, with ISO dates, the board's "
                           "own date text and every field of the record; the days never collected as gaps. Its "
                           "<code>schema</code> number changes only when a field changes meaning.</dd>\n"
                           "<dt><a href=\"days.csv\">days.csv</a></dt><dd>Every day, a row each, for a spreadsheet.</dd>\n"
                           "<dt><a href=\"feed.xml\">feed.xml</a></dt><dd>An Atom feed with an entry for each of the "
                           "last 60 days collected.</dd>\n"
                           "<dt><a href=\"badge.svg\">badge.svg</a></dt><dd>The last day's calls: <img src=\"badge.svg\" "
                           "alt=\"The badge\" width=\"" + std::to_string(BadgeWidth_px(source_, calendar_)) +
                           "\" height=\"20\"></dd>\n"
                           "<dt><a href=\"embed.html\">embed.html</a></dt><dd>The viewer's chart of the last 10 days, "
                           "for a board's own home page.</dd>\n"
                           "<dt><a href=\"" + std::string(kSiteChart) + "\">" + std::string(kSiteChart) +
                           "</a></dt><dd>That chart as the viewer draws it, 640 by 200 pixels in the PC's 16 colours "
                           "(shown at 4:3).</dd>\n</dl>\n"
                           "<h2>Embedding the chart</h2>\n<p>On another page, with the report's folder published at "
                           "<code>stats/</code>:</p>\n<pre><code>" +
                           EscapeHtml("<iframe src=\"stats/embed.html\" title=\"The board's last 10 days\" "
                                      "width=\"660\" height=\"560\"></iframe>") +
                           "</code></pre>\n";
        return {"data.html", "Data", "data.html", body};
    }

    // ---- The overview's sections.

    std::string PictureSection() const {
        // These may be undated days, when the history has no dated one, so the section also works
        // with an empty calendar.
        const std::vector<HistoryDay> shown = PictureDays(source_.days);
        std::string html = "<section aria-labelledby=\"picture-title\">\n<h2 id=\"picture-title\">The last " +
                           DaysText(static_cast<long>(shown.size())) + " in the viewer's chart</h2>\n";
        // Stays empty when there is no day at all, as front and back would then not exist.
        std::string order;
        if (!shown.empty()) {
            order = "from " + BoardText(shown.front().dateText) + " on the left to " +
                    BoardText(shown.back().dateText) + " on the right, the oldest first";
        }
        html += "<figure>\n" +
                ScreenPicture("picture", "The viewer's activity chart of the last " +
                                             DaysText(static_cast<long>(shown.size())) + " collected, " + order) +
                "<figcaption>Percent activity a day, "
                "drawn by the viewer's own code as it draws a board that lists its days oldest first: " + order +
                (shown.size() < kPictureDays ? "; with fewer than 10 days the bars start again from the first, as in "
                                               "the viewer" : "") +
                ".</figcaption>\n</figure>\n";
        html += "<div class=\"table\"><table id=\"picture-days\">\n<caption>The chart's days, left to right</caption>\n"
                "<thead><tr><th scope=\"col\">Bar</th><th scope=\"col\">Date</th><th scope=\"col\">Activity (%)</th>"
                "</tr></thead>\n<tbody>\n";
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // Bars are counted from 1. A day without a date shows its own date text.
            html += "<tr><th scope=\"row\">" + std::to_string(i + 1) + "</th><td class=\"date\">" +
                    (shown[i].date ? DateTime(*shown[i].date) : BoardText(shown[i].dateText)) + "</td>" +
                    Cell(DayValue(shown[i].record, Field::Activity)) + "</tr>\n";
        }
        return html + "</tbody></table></div>\n</section>\n";
    }

    // A table with a row a field and a column a period or a figure of one.
    struct FieldColumn {
        std::string head;
        // Returns the whole cell, tag included, so that each column can choose its attributes. The
        // callers' functions refer to their local variables, so a column must be used before the
        // method that made it returns.
        std::function<std::string(Field)> cell;
    };
    std::string FieldTable(const std::string& id, const std::string& caption, const std::vector<FieldColumn>& columns,
                           const std::vector<Field>& fields) const {
        std::string html = "<div class=\"table\"><table class=\"fields\" id=\"" + id + "\">\n<caption>" + caption +
                           "</caption>\n<thead><tr><th scope=\"col\">Field</th>";
        for (const FieldColumn& column : columns) html += "<th scope=\"col\">" + column.head + "</th>";
        html += "</tr></thead>\n<tbody>\n";
        // The fields are the rows here, the other way round from the tables of days, which have a
        // column a field.
        for (const Field field : fields) {
            html += "<tr><th scope=\"row\">" + std::string(InfoOf(field).label) + "</th>";
            for (const FieldColumn& column : columns) html += column.cell(field);
            html += "</tr>\n";
        }
        return html + "</tbody></table></div>\n";
    }

    // Joins the groups in their order, so these rows follow the same order as the tables by day
    // and by period.
    static std::vector<Field> AllFields() {
        std::vector<Field> fields;
        for (const FieldGroup& group : FieldGroups()) fields.insert(fields.end(), group.fields.begin(), group.fields.end());
        return fields;
    }

    // A cell of a period's figure, with the period on the cell.
    static std::string PeriodCell(const Period& period, const Sums& sums, Field field, bool average) {
        // Puts the period on each cell and not on the row, because the columns of one table may
        // belong to different periods. Activity is shown and marked as an average even where a
        // total is asked for.
        const std::string kind = average || field == Field::Activity ? "data-average" : "data-total";
        const std::string value = average || field == Field::Activity ? OneDecimal(sums.Average(field))
                                                                       : WholeNumber(sums.Total(field));
        return "<td" + PeriodAttributes(period) + Attribute(kind, std::string(InfoOf(field).key)) + ">" + value +
               "</td>";
    }

    // "This month" is the month of the last dated day in the history, not that of the day the
    // report is made. The calendar must not be empty.
    std::string ThisMonth() const {
        const CalendarDate last = calendar_.Last();
        const Period whole = MonthPeriod(last.year, last.month);
        const Period held = *calendar_.Within(whole);
        const Sums sums = calendar_.SumOf(held);
        // The days of the full month, which the estimate is scaled to.
        const int length = DaysInMonth(last.year, last.month);
        const std::string monthName = std::string(MonthName(last.month)) + " " + std::to_string(last.year);
        std::string html = "<section aria-labelledby=\"month-title\">\n<h2 id=\"month-title\">This month: <a href=\"" +
                           MonthFile(last.year, last.month) + "\">" + monthName + "</a></h2>\n<p>" +
                           PeriodStatus(whole, held) + ": " + DaysText(sums.days) + " collected";
        const long missing = calendar_.MissingIn(held);
        if (missing > 0) html += ", " + DaysText(missing) + " never collected";
        html += ". The estimate for the whole month is the average of the days collected, times its " +
                std::to_string(length) + " days.</p>\n";
        html += FieldTable("this-month", "This month so far, and the estimate for all of " + monthName,
                           {{"So far", [&](Field f) { return PeriodCell(held, sums, f, false); }},
                            {"Average a day", [&](Field f) { return PeriodCell(held, sums, f, true); }},
                            {"Estimate for the month",
                             [&](Field f) {
                                 // With 170 calls in 15 collected days of a 31-day month, 170 / 15
                                 // × 31 = 351.3, shown as 351. Activity is a percentage and is not
                                 // multiplied, so its estimate is the average itself.
                                 return Cell(f == Field::Activity
                                                 ? OneDecimal(sums.Average(f))
                                                 : WholeNumber(std::llround(sums.Average(f) * length)));
                             }}},
                           AllFields());
        return html + "</section>\n";
    }

    // Covers the span from the first to the last dated day; days without a date are not in these
    // figures.
    std::string AllTime() const {
        const Period all = calendar_.All();
        const Sums sums = calendar_.SumOf(all);
        std::string html = "<section aria-labelledby=\"all-time-title\">\n<h2 id=\"all-time-title\">All time</h2>\n<p>" +
                           PeriodText(all) + ": " + DaysText(sums.days) + " collected";
        const long missing = calendar_.MissingIn(all);
        if (missing > 0) html += "; the averages leave out the " + DaysText(missing) + " never collected";
        html += ".</p>\n";
        html += FieldTable("all-time", "All-time totals and averages a day",
                           {{"Total", [&](Field f) {
                                 // Left blank, since the average stands in the next column and a
                                 // total of percentages has no meaning.
                                 return f == Field::Activity ? Cell("") : PeriodCell(all, sums, f, false);
                             }},
                            {"Average a day", [&](Field f) { return PeriodCell(all, sums, f, true); }}},
                           AllFields());
        return html + "</section>\n";
    }

    std::string Records() const {
        struct Measure {
            const char* name;
            // Empty for the posts, which are the sum of two fields. Their cell therefore gets no
            // field name as an attribute.
            std::optional<Field> field;
        };
        const Measure measures[] = {{"Calls", Field::Calls},
                                    {"Posts (public and private)", std::nullopt},
                                    {"New users", Field::NewUsers},
                                    {"Uploads", Field::Uploads},
                                    {"Downloads", Field::Downloads}};
        const auto valueOf = [](const HistoryDay& day, const Measure& measure) -> long {
            return measure.field ? FieldValue(day.record, *measure.field)
                                 : long{day.record.publicPosts} + day.record.privatePosts;
        };
        std::string html = "<section aria-labelledby=\"records-title\">\n<h2 id=\"records-title\">Records</h2>\n"
                           "<div class=\"table\"><table id=\"records\">\n<caption>The busiest day for each, the "
                           "earliest when two tie</caption>\n<thead><tr><th scope=\"col\">Busiest day for</th>"
                           "<th scope=\"col\">Day</th><th scope=\"col\">Number</th></tr></thead>\n<tbody>\n";
        for (const Measure& measure : measures) {
            // Would stay null with no dated day and be followed all the same; Overview returns
            // before it comes to this section then.
            const HistoryDay* best = nullptr;
            for (const HistoryDay* day : calendar_.Collected()) {
                // A later day must have more to take the place, so the earliest of equal days
                // stays, given the calendar's date order.
                if (!best || valueOf(*day, measure) > valueOf(*best, measure)) best = day;
            }
            // A period of one day, to give the row the same two date attributes as the other
            // tables.
            const Period day{*best->date, *best->date};
            html += "<tr" + PeriodAttributes(day) + "><th scope=\"row\">" + measure.name + "</th><td><a class=\"date\" href=\"" +
                    MonthFile(best->date->year, best->date->month) + "\">" + IsoDateText(*best->date) + "</a></td><td" +
                    (measure.field ? Attribute("data-total", std::string(InfoOf(*measure.field).key)) : "") + ">" +
                    WholeNumber(valueOf(*best, measure)) + "</td></tr>\n";
        }
        return html + "</tbody></table></div>\n</section>\n";
    }

    std::string TopDays() const {
        // A list of pointers of its own, so the sort does not disturb the calendar.
        std::vector<const HistoryDay*> days = calendar_.Collected();
        // Stable, so days with equal calls keep the calendar's order and the earlier one ranks
        // higher, as the caption says.
        std::stable_sort(days.begin(), days.end(), [](const HistoryDay* a, const HistoryDay* b) {
            return a->record.totalCalls > b->record.totalCalls;
        });
        // A shorter history shows what it has, and the heading gives the real number.
        if (days.size() > kTopDays) days.resize(kTopDays);
        std::string html = "<section aria-labelledby=\"top-title\">\n<h2 id=\"top-title\">The top " +
                           std::to_string(days.size()) + " days</h2>\n<div class=\"table\"><table id=\"top-days\">\n"
                           "<caption>The days with the most calls, the earlier first when two tie</caption>\n"
                           "<thead><tr><th scope=\"col\">Rank</th><th scope=\"col\">Day</th>"
                           "<th scope=\"col\">Calls</th><th scope=\"col\">Activity (%)</th>"
                           "<th scope=\"col\">New users</th></tr></thead>\n<tbody>\n";
        for (std::size_t i = 0; i < days.size(); ++i) {
            const HistoryDay& day = *days[i];
            const Period period{*day.date, *day.date};
            html += "<tr" + PeriodAttributes(period) + "><th scope=\"row\">" + std::to_string(i + 1) +
                    "</th><td><a class=\"date\" href=\"" + MonthFile(day.date->year, day.date->month) + "\">" +
                    IsoDateText(*day.date) + "</a></td><td data-total=\"totalCalls\">" +
                    WholeNumber(day.record.totalCalls) + "</td><td data-average=\"percentActivity\">" +
                    DayValue(day.record, Field::Activity) + "</td><td data-total=\"newUsers\">" +
                    WholeNumber(day.record.newUsers) + "</td></tr>\n";
        }
        return html + "</tbody></table></div>\n</section>\n";
    }

    // The average of the days held among the `window` calendar days up to
    // each day of the period; nothing where the window holds none.
    std::vector<std::optional<double>> MovingAverage(const Period& period, Field field, int window) const {
        // Gives one entry a day, in step with Series for the same period, so that a line lies over
        // its bars.
        std::vector<std::optional<double>> values;
        for (long n = DayNumber(period.from); n <= DayNumber(period.to); ++n) {
            // The window includes the day itself: 7 days up to 17 March are 11 to 17 March. It may
            // reach back before the period, and there uses the days the history holds.
            const Period span{DateOfDayNumber(n - window + 1), DateOfDayNumber(n)};
            const Sums sums = calendar_.SumOf(span);
            // Divided by the days held, not by the window: 50 calls on 5 held days of 7 give 10 a
            // day.
            values.emplace_back(sums.days > 0 ? std::optional<double>(sums.Average(field)) : std::nullopt);
        }
        return values;
    }

    Period LastDays(int count) const {
        // Counted back from the last dated day, not from today: 7 days up to 17 March begin on the
        // 11th. Within then cuts off what lies before the history, so a 3-day history gives 3
        // days. The last day itself is inside, so the result is there to open.
        const Period recent{DateOfDayNumber(DayNumber(calendar_.Last()) - count + 1), calendar_.Last()};
        return *calendar_.Within(recent);
    }

    // The chart shows up to 90 days with both averages drawn over the bars; the table below gives
    // the last point of each average, for all fields.
    std::string Trends() const {
        const Period trend = LastDays(kTrendDays);
        const Period week = LastDays(7);
        const Period month = LastDays(kRecentDays);
        const Sums weekSums = calendar_.SumOf(week);
        const Sums monthSums = calendar_.SumOf(month);
        std::string html = "<section aria-labelledby=\"trend-title\">\n<h2 id=\"trend-title\">Moving averages</h2>\n"
                           "<p>The average a day over the 7 and the 30 calendar days up to each day, of the days "
                           "collected among them.</p>\n<div class=\"charts wide\">\n";
        // Both lines are worked out over the same 90-day period as the bars, so the three have a
        // value for the same days by index.
        html += Chart("trend-calls", "Calls a day", 3, trend, Series(trend, Field::Calls),
                      {{"7-day average", 14, MovingAverage(trend, Field::Calls, 7)},
                       {"30-day average", 13, MovingAverage(trend, Field::Calls, kRecentDays)}});
        html += "</div>\n";
        // These two columns end on the same day but cover different periods, which each cell
        // carries as its own attributes.
        html += FieldTable("moving-averages", "The averages a day up to " + IsoDateText(calendar_.Last()),
                           {{"Last 7 days", [&](Field f) { return PeriodCell(week, weekSums, f, true); }},
                            {"Last 30 days", [&](Field f) { return PeriodCell(month, monthSums, f, true); }}},
                           AllFields());
        return html + "</section>\n";
    }

    static CalendarDate YearBefore(const CalendarDate& date) {
        // Only 29 February needs the limit: 29 February 2000 becomes 28 February 1999.
        return {date.year - 1, date.month, std::min(date.day, DaysInMonth(date.year - 1, date.month))};
    }

    std::string LastYear() const {
        const Period recent = LastDays(kRecentDays);
        // Each end is moved by itself, so a leap day can change the length: 15 February to 15
        // March 2000 has 30 days, the same dates in 1999 have 29. The change is worked out from
        // averages for that reason too.
        const std::optional<Period> before = calendar_.Within({YearBefore(recent.from), YearBefore(recent.to)});
        // No section at all when the history does not reach back so far or holds no day there.
        if (!before || calendar_.SumOf(*before).days == 0) return "";
        const Sums now = calendar_.SumOf(recent);
        const Sums then = calendar_.SumOf(*before);
        std::string html = "<section aria-labelledby=\"last-year-title\">\n<h2 id=\"last-year-title\">The same days a "
                           "year before</h2>\n<p>The last 30 days, " + PeriodText(recent) + " (" + DaysText(now.days) +
                           " collected), beside " + PeriodText(*before) + " (" + DaysText(then.days) +
                           " collected). Totals are compared by their average a day, so a missing day does not "
                           "count as a zero.</p>\n";
        html += FieldTable("last-year", "The last 30 days and the same days a year before",
                           {{"Last 30 days", [&](Field f) { return PeriodCell(recent, now, f, false); }},
                            {"A year before", [&](Field f) { return PeriodCell(*before, then, f, false); }},
                            {"Change a day", [&](Field f) {
                                 const double old = then.Average(f);
                                 // No percentage can be given of a zero, so the cell stays blank.
                                 if (old == 0) return Cell("");
                                 char text[32];
                                 // The sign is printed for a rise as well: from 12 a day to 15 a
                                 // day is 100 × 3 / 12, shown as "+25 %".
                                 std::snprintf(text, sizeof text, "%+.0f %%", 100 * (now.Average(f) - old) / old);
                                 return Cell(text);
                             }}},
                           AllFields());
        return html + "</section>\n";
    }

    Page Overview() const {
        // These parts come before the test for an empty calendar because they also work with
        // undated days.
        std::string body = "<h1>" + name_ + "</h1>\n" + Summary() + PictureSection();
        if (source_.viewer) {
            body += "<p class=\"viewer\"><a href=\"viewer/index.html\">Browse the days in the viewer itself</a>: "
                    "the board's own screens as its last collect read it, a key at a time, in this browser.</p>\n";
        }
        // The sections below ask for the last day and open periods without a test, so this return
        // has to stay ahead of them.
        if (calendar_.Empty()) {
            body += "<p>No day of this board has a date of the MM/DD/YY form, so there are no periods to count.</p>\n";
            return {"index.html", "Overview", "index.html", body};
        }
        // The heading uses the length really covered, which is under 30 days for a short history.
        const Period recent = LastDays(kRecentDays);
        body += "<section aria-labelledby=\"recent-title\">\n<h2 id=\"recent-title\">The last " + DaysText(recent.Days()) + "</h2>\n" +
                Counts(recent) + PeriodCharts("recent", recent) + DayTables("recent", recent) + "</section>\n";
        body += ThisMonth() + AllTime() + Records() + TopDays() + Trends() + LastYear();
        return {"index.html", "Overview", "index.html", body};
    }

    const SiteSource& source_;
    HistoryCalendar calendar_;
    // Escaped once in the constructor, so it goes into markup as it is; passing it through
    // BoardText again would escape it twice.
    std::string name_;
};

}  // namespace

// The conversion comes first, as the escaping must see the characters that end up in the page.
std::string BoardText(std::string_view pcText) { return EscapeHtml(PcTextToUtf8(pcText)); }

std::string WholeNumber(long long value) { return std::to_string(value); }

std::string OneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    // A small negative such as -0.04 rounds to "-0.0", which would show a sign on a zero.
    return std::string(text) == "-0.0" ? "0.0" : text;
}

std::string MonthFile(int year, int month) {
    char name[32];
    // The remainders hold the year to four digits and the month to two, the widths IsSiteFileName
    // looks for.
    std::snprintf(name, sizeof name, "month-%04d-%02d.html", year % 10000, month % 100);
    return name;
}

std::string YearFile(int year) { return "year-" + std::to_string(year) + ".html"; }

std::string DateTime(const CalendarDate& date) {
    const std::string iso = IsoDateText(date);
    return "<time class=\"date\" datetime=\"" + iso + "\">" + iso + "</time>";
}

// The 200 rows of the picture are stretched over 480, with its proportions deliberately not kept,
// so each pixel is 1 wide and 2.4 high. `id` must be unique on the page, as the label's id is made
// from it.
std::string ScreenPicture(const std::string& id, const std::string& label) {
    return "<svg class=\"screen\" viewBox=\"0 0 640 480\" role=\"img\" aria-labelledby=\"" + id + "-label\">\n<title id=\"" +
           id + "-label\">" + label + "</title>\n<image href=\"" + std::string(kSiteChart) +
           "\" width=\"640\" height=\"480\" preserveAspectRatio=\"none\"/>\n</svg>\n";
}

// Picks the last ten dated days, oldest first. Undated days are left out as long as there is one
// dated day.
std::vector<HistoryDay> PictureDays(std::span<const HistoryDay> days) {
    // Pointers first: only the ten shown are copied. The history gives the
    // dated days in calendar order already, so the sort is seldom needed.
    std::vector<const HistoryDay*> dated;
    for (const HistoryDay& day : days) {
        if (day.date) dated.push_back(&day);
    }
    const auto earlier = [](const HistoryDay* a, const HistoryDay* b) { return *a->date < *b->date; };
    if (!std::is_sorted(dated.begin(), dated.end(), earlier)) std::stable_sort(dated.begin(), dated.end(), earlier);
    // With no dated day at all, the days are taken in the order the source gives them.
    if (dated.empty()) {
        for (const HistoryDay& day : days) dated.push_back(&day);
    }
    // With 25 days the first shown is number 15, counted from 0. The test comes before the
    // subtraction, which would wrap round for fewer than ten.
    const std::size_t first = dated.size() > kPictureDays ? dated.size() - kPictureDays : 0;
    std::vector<HistoryDay> shown;
    for (std::size_t i = first; i < dated.size(); ++i) shown.push_back(*dated[i]);
    return shown;
}

// Accepts the fixed names and those of the form of a month's or year's page. It looks at the form
// alone: "month-2000-99.html" passes. A new kind of page needs its name added, or a folder check
// that uses this function would take the file for a foreign one.
bool IsSiteFileName(std::string_view name) {
    static constexpr std::string_view kFixed[] = {"index.html", "months.html", "years.html",  "days.html",
                                                  "data.html",  "embed.html",  "style.css",   "history.json",
                                                  "days.csv",   "feed.xml",    "badge.svg",   "favicon.svg",
                                                  kSiteChart,   kSitePageRecord};
    for (const std::string_view fixed : kFixed) {
        if (name == fixed) return true;
    }
    // Checks the length itself, so it may be asked about places beyond the end of a short name.
    const auto digits = [&](std::size_t at, std::size_t count) {
        if (name.size() < at + count) return false;
        for (std::size_t i = at; i < at + count; ++i) {
            if (name[i] < '0' || name[i] > '9') return false;
        }
        return true;
    };
    // month-YYYY-MM.html and year-YYYY.html
    if (name.size() == 18 && name.starts_with("month-") && digits(6, 4) && name[10] == '-' && digits(11, 2) &&
        name.ends_with(".html")) {
        return true;
    }
    // The 14 characters are "year-" (5), four digits and ".html" (5), so the exact length leaves
    // no room for anything between them.
    return name.size() == 14 && name.starts_with("year-") && digits(5, 4) && name.ends_with(".html");
}

bool IsSiteFolderName(std::string_view name) { return name == kViewerFolder; }

// The writer lives until Build returns, and `source` must stay unchanged for that long. An
// exception thrown by `take` or `kept` passes through and ends the build, with the files so far
// already handed over.
void BuildSite(const SiteSource& source, const std::function<void(const SiteFile&)>& take, const KeptPage& kept) {
    SiteWriter(source).Build(take, kept);
}

}  // namespace duvo::stat
