#include "programs/duvostat/report/history_report.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/host/png_writer.h"
#include "programs/duvostat/failure.h"
#include "programs/duvostat/pc_text.h"
#include "programs/duvostat/report/history_chart.h"
#include "programs/duvostat/report/staged_folder.h"

namespace duvo::stat {

namespace {

constexpr int kChartDays = 10;
constexpr int kLongViews[] = {30, 90, 365};

std::string Tenths(long tenths) {
    const long magnitude = tenths < 0 ? -tenths : tenths;
    return (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
}

std::string OneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string DateCell(const HistoryDay& day) { return EscapeHtml(PcTextToUtf8(day.dateText)); }

std::string IsoCell(const HistoryDay& day) { return day.date ? IsoDateText(*day.date) : ""; }

long Posts(const DayRecord& record) { return long{record.publicPosts} + record.privatePosts; }

std::string Cell(const std::string& text) { return "<td>" + text + "</td>"; }

std::string HeaderRow(std::initializer_list<std::string_view> heads) {
    std::string row = "<thead><tr>";
    for (std::string_view head : heads) row += "<th scope=\"col\">" + std::string(head) + "</th>";
    return row + "</tr></thead>\n";
}

std::string TenDaySection(std::span<const HistoryDay> days) {
    std::string html = "<section id=\"last-10\" aria-labelledby=\"last-10-title\">\n"
                       "<h2 id=\"last-10-title\">The last 10 days, as DuvoRead shows them</h2>\n"
                       "<figure>\n<img class=\"screen\" src=\"" + std::string(kReportChart) +
                       "\" width=\"640\" height=\"480\" alt=\"DuvoRead's activity chart of the last " +
                       std::to_string(days.size()) + " days; the numbers are in the table below\">\n"
                       "<figcaption>Percent activity a day, the viewer's own picture</figcaption>\n</figure>\n";
    html += "<div class=\"scroll\"><table id=\"days-10\">\n<caption>Activity of the last " +
            std::to_string(days.size()) + " days</caption>\n" + HeaderRow({"Date", "Day", "Activity (%)"}) + "<tbody>\n";
    for (const HistoryDay& day : days) {
        html += "<tr><th scope=\"row\">" + DateCell(day) + "</th>" + Cell(IsoCell(day)) +
                Cell(Tenths(day.record.percentActivity)) + "</tr>\n";
    }
    return html + "</tbody></table></div>\n</section>\n";
}

struct MonthSums {
    int days = 0;
    long activityTenths = 0;
    long calls = 0;
    long newUsers = 0;
    long posts = 0;
};

using MonthKey = std::pair<int, int>;  // year, month

// The calendar days a long view covers, up to the latest day collected.
struct ViewSpan {
    int viewDays = 0;
    CalendarDate first;
    CalendarDate last;
    long firstNumber = 0;
};

struct Measure {
    const char* name;
    int colour;
    double (*value)(const DayRecord&);
};

constexpr Measure kMeasures[] = {
    {"Activity (%)", 12, [](const DayRecord& r) { return r.percentActivity / 10.0; }},
    {"Calls", 11, [](const DayRecord& r) { return double(r.totalCalls); }},
    {"New users", 10, [](const DayRecord& r) { return double(r.newUsers); }},
    {"Posts", 14, [](const DayRecord& r) { return double(Posts(r)); }},
};

ViewSpan SpanOf(int viewDays, std::span<const HistoryDay> dated) {
    const CalendarDate last = *dated.back().date;
    const long firstNumber = DayNumber(last) - viewDays + 1;
    return {viewDays, DateOfDayNumber(firstNumber), last, firstNumber};
}

std::vector<const HistoryDay*> DaysInView(const ViewSpan& view, std::span<const HistoryDay> dated) {
    std::vector<const HistoryDay*> inView;
    for (const HistoryDay& day : dated) {
        if (DayNumber(*day.date) >= view.firstNumber) inView.push_back(&day);
    }
    return inView;
}

// One bar chart a measure, a slot for every calendar day of the view.
std::string ViewCharts(const ViewSpan& view, std::span<const HistoryDay* const> inView) {
    std::string html = "<div class=\"charts\">\n";
    for (const Measure& measure : kMeasures) {
        ChartSeries series{std::string(measure.name) + ", last " + std::to_string(view.viewDays) + " days",
                           measure.colour, view.first,
                           std::vector<std::optional<double>>(static_cast<std::size_t>(view.viewDays))};
        for (const HistoryDay* day : inView) {
            series.values[static_cast<std::size_t>(DayNumber(*day->date) - view.firstNumber)] =
                measure.value(day->record);
        }
        html += "<figure>" + BarChartSvg(series) + "</figure>\n";
    }
    return html + "</div>\n";
}

std::string ViewDayTable(const ViewSpan& view, std::span<const HistoryDay* const> inView) {
    const std::string viewDays = std::to_string(view.viewDays);
    std::string html =
        "<div class=\"scroll\"><table id=\"days-" + viewDays + "\">\n<caption>Each day of the last " + viewDays +
        " days (" + std::to_string(inView.size()) + " collected)</caption>\n" +
        HeaderRow({"Date", "Day", "Activity (%)", "Calls", "New users", "Public posts", "Private posts", "Posts"}) +
        "<tbody>\n";
    for (const HistoryDay* day : inView) {
        const DayRecord& r = day->record;
        html += "<tr><th scope=\"row\">" + DateCell(*day) + "</th>" + Cell(IsoCell(*day)) +
                Cell(Tenths(r.percentActivity)) + Cell(std::to_string(r.totalCalls)) +
                Cell(std::to_string(r.newUsers)) + Cell(std::to_string(r.publicPosts)) +
                Cell(std::to_string(r.privatePosts)) + Cell(std::to_string(Posts(r))) + "</tr>\n";
    }
    return html + "</tbody></table></div>\n";
}

std::map<MonthKey, MonthSums> SumByMonth(std::span<const HistoryDay* const> inView) {
    std::map<MonthKey, MonthSums> months;
    for (const HistoryDay* day : inView) {
        const DayRecord& r = day->record;
        MonthSums& sums = months[{day->date->year, day->date->month}];
        ++sums.days;
        sums.activityTenths += r.percentActivity;
        sums.calls += r.totalCalls;
        sums.newUsers += r.newUsers;
        sums.posts += Posts(r);
    }
    return months;
}

std::string ViewMonthTable(const ViewSpan& view, const std::map<MonthKey, MonthSums>& months) {
    std::string html = "<div class=\"scroll\"><table id=\"months-" + std::to_string(view.viewDays) +
                       "\">\n<caption>Totals and averages a day by month, last " + std::to_string(view.viewDays) +
                       " days</caption>\n" +
                       HeaderRow({"Month", "Days collected", "Activity, average (%)", "Calls", "Calls, average",
                                  "New users", "New users, average", "Posts", "Posts, average"}) +
                       "<tbody>\n";
    for (const auto& [month, sums] : months) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d-%02d", month.first % 10000, month.second % 100);
        const double days = sums.days;
        html += "<tr><th scope=\"row\">" + std::string(name) + "</th>" + Cell(std::to_string(sums.days)) +
                Cell(OneDecimal(sums.activityTenths / 10.0 / days)) + Cell(std::to_string(sums.calls)) +
                Cell(OneDecimal(sums.calls / days)) + Cell(std::to_string(sums.newUsers)) +
                Cell(OneDecimal(sums.newUsers / days)) + Cell(std::to_string(sums.posts)) +
                Cell(OneDecimal(sums.posts / days)) + "</tr>\n";
    }
    return html + "</tbody></table></div>\n";
}

// The last `viewDays` calendar days: a chart of each measure, every day
// collected, and each month's totals and averages.
std::string LongView(int viewDays, std::span<const HistoryDay> dated) {
    const ViewSpan view = SpanOf(viewDays, dated);
    const std::vector<const HistoryDay*> inView = DaysInView(view, dated);
    const std::string id = "last-" + std::to_string(viewDays);
    return "<section id=\"" + id + "\" aria-labelledby=\"" + id + "-title\">\n<h2 id=\"" + id +
           "-title\">The last " + std::to_string(viewDays) + " days: " + IsoDateText(view.first) + " to " +
           IsoDateText(view.last) + "</h2>\n" + ViewCharts(view, inView) + ViewDayTable(view, inView) +
           ViewMonthTable(view, SumByMonth(inView)) + "</section>\n";
}

// The days the charts use: the dated ones, or every day when none is dated.
std::vector<HistoryDay> ChartedDays(std::span<const HistoryDay> days) {
    std::vector<HistoryDay> dated;
    for (const HistoryDay& day : days) {
        if (day.date) dated.push_back(day);
    }
    return dated;
}

std::span<const HistoryDay> LastTen(std::span<const HistoryDay> dated, std::span<const HistoryDay> all) {
    const std::span<const HistoryDay> source = dated.empty() ? all : dated;
    const std::size_t count = std::min<std::size_t>(source.size(), kChartDays);
    return source.subspan(source.size() - count);
}

}  // namespace

std::string EscapeHtml(std::string_view utf8) {
    std::string out;
    for (const char c : utf8) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string ReportHtml(const HistoryBoard& board, std::span<const HistoryDay> days, std::string_view madeAt) {
    const std::string name = EscapeHtml(PcTextToUtf8(board.name));
    const std::vector<HistoryDay> dated = ChartedDays(days);
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>" + name + ": board activity</title>\n"
                       "<link rel=\"stylesheet\" href=\"" + std::string(kReportStyle) + "\">\n</head>\n<body>\n";
    html += "<header>\n<h1>" + name + "</h1>\n<p>Sysop " + EscapeHtml(PcTextToUtf8(board.sysop)) + ". " +
            std::to_string(days.size()) + " days collected";
    if (!dated.empty()) {
        html += ", " + IsoDateText(*dated.front().date) + " to " + IsoDateText(*dated.back().date);
    }
    html += ". Made " + EscapeHtml(madeAt) + " by duvostat.</p>\n</header>\n<main>\n";
    html += TenDaySection(LastTen(dated, days));
    if (!dated.empty()) {
        for (const int view : kLongViews) html += LongView(view, dated);
    } else {
        html += "<p>No day of this board has a date of the MM/DD/YY form, so there are no longer views.</p>\n";
    }
    return html + "</main>\n</body>\n</html>\n";
}

std::string ReportCss() {
    return R"css(/* The board's activity, in the PC's colours. */
html { background: #000000; color: #AAAAAA; }
body { margin: 0 auto; padding: 8px; max-width: 1000px; font-family: "DejaVu Sans Mono", monospace; }
h1 { color: #FFFF55; background: #5555FF; padding: 4px 8px; margin: 0 0 8px; font-size: 1.4em; }
h2 { color: #FFFF55; border-bottom: 2px solid #AA0000; font-size: 1.1em; margin-top: 1.5em; }
figure { margin: 8px 0; }
figcaption { color: #AA5500; }
/* The viewer's 640x200 picture on a 4:3 screen, every pixel kept sharp. */
img.screen { display: block; width: 100%; max-width: 960px; height: auto; aspect-ratio: 4 / 3;
             image-rendering: pixelated; image-rendering: crisp-edges; }
.charts { display: grid; grid-template-columns: repeat(auto-fit, minmax(min(100%, 400px), 1fr)); gap: 8px; }
svg.chart { display: block; width: 100%; height: auto; aspect-ratio: 4 / 3; }
.scroll { overflow-x: auto; margin: 8px 0; }
table { border-collapse: collapse; }
caption { text-align: left; color: #55FFFF; padding: 4px 0; }
th, td { border: 1px solid #555555; padding: 2px 6px; }
thead th { color: #FFFF55; }
td { text-align: right; font-variant-numeric: tabular-nums; }
tbody th { text-align: left; font-weight: normal; color: #FFFFFF; }
)css";
}

void WriteReport(const std::string& folder, const HistoryBoard& board, std::span<const HistoryDay> days,
                 std::string_view madeAt) {
    const std::vector<HistoryDay> dated = ChartedDays(days);
    const auto chart = DrawTenDayChart(LastTen(dated, days));

    StagedFolder staged(folder, {kReportPage, kReportStyle, kReportChart});
    staged.WriteFile(kReportStyle, ReportCss());
    std::string failure;
    if (!WriteFramePng(staged.PathOf(kReportChart), *chart, failure)) throw Failure{folder + ": " + failure};
    staged.SyncFile(kReportChart);
    staged.WriteFile(kReportPage, ReportHtml(board, days, madeAt));
    staged.Commit();
}

}  // namespace duvo::stat
