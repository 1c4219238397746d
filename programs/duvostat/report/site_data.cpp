/*
 * Builds the site's data files and its style sheet as whole texts in memory; DataFiles hands the
 * files one by one to its caller's function. The JSON and the CSV walk the source's days in the
 * order given, including those without a calendar date, while the feed and the badge work from the
 * calendar, which leaves such days out. Text from the board is converted from the PC's character
 * set on its way into a file. The badge's drawing and its published width share the same helpers,
 * so that the two agree.
 */
#include "programs/duvostat/report/site_data.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "programs/duvostat/report/history_report.h"
#include "programs/duvostat/pc_text.h"
#include "programs/duvostat/report/site_html.h"
#include "programs/duvostat/sheet/json_format.h"

namespace duvo::stat {

namespace {

// The most entries the feed carries, counted in collected days and not in calendar days.
constexpr std::size_t kFeedDays = 60;

// The record's fields in its own order, as export names them.
constexpr Field kRecordOrder[] = {Field::Users300,    Field::Users1200,    Field::Users2400,  Field::Users9600,
                                  Field::UsersOther,  Field::Activity,     Field::Calls,      Field::NewUsers,
                                  Field::PublicPosts, Field::PrivatePosts, Field::SysopNotes, Field::Uploads,
                                  Field::Downloads,   Field::KbUploaded,   Field::KbDownloaded};

// A 64-bit number takes at most 20 characters with its sign, so the conversion cannot run out of
// room and its error code is not looked at. It writes no terminator, hence the append up to its
// end pointer.
void AppendNumber(std::string& out, long value) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

// The JSON is put together by hand: names and other free text go through JsonString, while
// numbers, keys and ISO dates are written directly. A new field with free text needs the same
// call.
std::string HistoryJson(const SiteSource& source, const HistoryCalendar& calendar) {
    std::string json = "{\n\"schema\": " + std::to_string(kSiteDataSchema) + ",\n\"board\": {\"name\": " +
                       JsonString(PcTextToUtf8(source.board.name)) + ", \"sysop\": " +
                       JsonString(PcTextToUtf8(source.board.sysop)) + "},\n\"lastCollected\": " +
                       JsonString(source.lastCollected) + ",\n";
    // An empty calendar does not mean an empty history, as the days may all lack a date; they are
    // still listed below. First and Last have no real day to name here, so null is written.
    if (calendar.Empty()) {
        json += "\"first\": null,\n\"last\": null,\n\"daysMissing\": 0,\n\"gaps\": [],\n";
    } else {
        json += "\"first\": \"" + IsoDateText(calendar.First()) + "\",\n\"last\": \"" + IsoDateText(calendar.Last()) +
                "\",\n\"daysMissing\": " + std::to_string(calendar.MissingIn(calendar.All())) + ",\n\"gaps\": [";
        // Picks the separator and also the ending: with no gap the list closes at once as [],
        // otherwise the bracket goes on a line of its own.
        bool first = true;
        for (const Gap& gap : calendar.GapsIn(calendar.All())) {
            json += std::string(first ? "\n" : ",\n") + "{\"from\": \"" + IsoDateText(gap.from) + "\", \"to\": \"" +
                    IsoDateText(gap.to) + "\", \"days\": " + std::to_string(gap.Days()) + "}";
            first = false;
        }
        json += first ? "],\n" : "\n],\n";
    }
    // This counts the undated days too, so it can be larger than the number of days the calendar
    // holds.
    json += "\"daysCollected\": " + std::to_string(source.days.size()) + ",\n\"days\": [";
    // A day is some 400 bytes, appended in place: at a century of days the
    // file is 14 MB.
    json.reserve(json.size() + source.days.size() * 400);
    bool first = true;
    for (const HistoryDay& day : source.days) {
        json += first ? "\n{\"date\": " : ",\n{\"date\": ";
        // A day without a calendar date keeps its place in the list with a null date, and the
        // board's own date text beside it still tells which day it was.
        if (day.date) {
            json += '"';
            json += IsoDateText(*day.date);
            json += '"';
        } else {
            json += "null";
        }
        json += ", \"dateText\": ";
        json += JsonString(PcTextToUtf8(day.dateText));
        // The values are in the record's own unit, so an activity of 12.5 percent is written as
        // 125.
        for (const Field field : kRecordOrder) {
            json += ", \"";
            json += InfoOf(field).key;
            json += "\": ";
            AppendNumber(json, FieldValue(day.record, field));
        }
        json += ", \"collectedAt\": ";
        json += JsonString(day.storedAt);
        json += '}';
        first = false;
    }
    return json + (first ? "]\n}\n" : "\n]\n}\n");
}

// Wraps the text in quotes and doubles those inside it, so that a comma, a quote or a line break
// cannot split the column: say "hi" becomes "say ""hi""".
std::string CsvText(std::string_view utf8) {
    std::string quoted = "\"";
    for (const char c : utf8) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string DaysCsv(const SiteSource& source) {
    std::string csv = "date,dateText";
    // The head and the rows run over the same array, which keeps each value under its name. A
    // change to its order moves the columns for whoever reads them by position.
    for (const Field field : kRecordOrder) csv += "," + std::string(InfoOf(field).key);
    csv += "\r\n";
    // A rough size for a row, only to spare reallocations; longer rows still fit, as the string
    // grows.
    csv.reserve(csv.size() + source.days.size() * 100);
    for (const HistoryDay& day : source.days) {
        // Without a date the first column stays empty but its comma is still written, so each row
        // has the same 17 columns as the head.
        if (day.date) csv += IsoDateText(*day.date);
        csv += ',';
        csv += CsvText(PcTextToUtf8(day.dateText));
        for (const Field field : kRecordOrder) {
            csv += ',';
            AppendNumber(csv, FieldValue(day.record, field));
        }
        csv += "\r\n";
    }
    return csv;
}

// A name that stays the board's and the day's across reports: a UUID-shaped
// text from two FNV-1a hashes of the board's key and the day.
std::string StableId(std::string_view key, std::string_view day) {
    // Both hashes read the same bytes but start apart, and the second adds one at each step, so
    // that one is not a mere copy of the other. Changing a constant, the separator or the order of
    // the mixing gives every entry a new id, and feed readers would show the old days again as
    // unread.
    std::uint64_t a = 0xcbf29ce484222325ULL, b = 0x84222325cbf29ce4ULL;
    const auto mix = [&](std::string_view text) {
        for (const char c : text) {
            a = (a ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
            b = (b ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL + 1;
        }
    };
    mix(key);
    // Marks where the key ends. Without it the key "ab" with the day "1" would hash the same as
    // the key "a" with the day "b1".
    mix("\n");
    mix(day);
    char text[48];
    // The fixed 4 and 8 stand where a UUID has its version and variant, so those groups take only
    // three digits from a hash. The whole is 36 characters and fits the buffer with its
    // terminator.
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-8%03x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xffff), static_cast<unsigned>(a & 0xfff),
                  static_cast<unsigned>((b >> 48) & 0xfff), static_cast<unsigned long long>(b & 0xffffffffffffULL));
    return "urn:uuid:" + std::string(text);
}

std::string DaySummary(const DayRecord& r) {
    char text[512];
    // Activity is in tenths, so 125 prints as 12.5. The digit after the point is taken from the
    // absolute value, because the remainder of a negative number is negative in C++ and -125 would
    // print as -12.-5. The KB counts are cast to match the format's long.
    std::snprintf(text, sizeof text,
                  "%d calls, %d.%d %% activity, %d new users, %d public and %d private posts, %d notes to the sysop, "
                  "%d uploads (%ld KB), %d downloads (%ld KB); callers at 300 bps %d, 1200 bps %d, 2400 bps %d, "
                  "9600 bps %d, other speeds %d",
                  r.totalCalls, r.percentActivity / 10, (r.percentActivity < 0 ? -r.percentActivity : r.percentActivity) % 10,
                  r.newUsers, r.publicPosts, r.privatePosts, r.sysopNotes, r.uploads, static_cast<long>(r.kbUploaded),
                  r.downloads, static_cast<long>(r.kbDownloaded), r.users300, r.users1200, r.users2400, r.users9600,
                  r.usersOther);
    return text;
}

// An entry's id comes from the board's key and the date and not from the day's figures, so a day
// whose figures change keeps its id. The time it was stored goes into the entry's updated element.
std::string Feed(const SiteSource& source, const HistoryCalendar& calendar) {
    const std::string name = BoardText(source.board.name);
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
                      "<title>" + name + ": the board's days</title>\n<id>" + StableId(source.board.key, "") +
                      "</id>\n<updated>" + EscapeHtml(source.lastCollected) + "</updated>\n<author><name>" +
                      BoardText(source.board.sysop) + "</name></author>\n<link href=\"index.html\"/>\n"
                      "<generator>duvostat</generator>\n";
    // The newest days only, as a feed reader expects: it keeps what it has
    // read, and a feed of every day would be megabytes fetched every hour.
    const auto& days = calendar.Collected();
    // Stepping back from the reverse end leaves out the oldest days. With 100 collected days it
    // steps back 40, so the loop below covers the newest 60; with 60 or fewer it runs to the end.
    const auto oldest = days.size() > kFeedDays ? days.rend() - static_cast<std::ptrdiff_t>(days.size() - kFeedDays)
                                                : days.rend();
    for (auto day = days.rbegin(); day != oldest; ++day) {
        // The date is read without a test, which relies on the calendar leaving out days that have
        // none.
        const std::string iso = IsoDateText(*(*day)->date);
        xml += "<entry>\n<title>" + iso + ": " + std::to_string((*day)->record.totalCalls) + " calls</title>\n<id>" +
               StableId(source.board.key, iso) + "</id>\n<updated>" + EscapeHtml((*day)->storedAt) +
               "</updated>\n<link href=\"" + MonthFile((*day)->date->year, (*day)->date->month) + "\"/>\n<content type=\"text\">" +
               BoardText((*day)->dateText) + ": " + DaySummary((*day)->record) + ".</content>\n</entry>\n";
    }
    return xml + "</feed>\n";
}

struct BadgeText {
    std::string label;
    std::string value;
};

// Chooses what the badge says. With dated days it is the latest by date, and the label carries
// that date. With undated days only, it is the last one in the source's order and the label stays
// plain. With no day at all the value is the word none.
BadgeText Badge(const SiteSource& source, const HistoryCalendar& calendar) {
    if (calendar.Empty()) {
        if (source.days.empty()) return {"calls", "none"};
        return {"calls", std::to_string(source.days.back().record.totalCalls)};
    }
    const HistoryDay& last = *calendar.Collected().back();
    return {"calls " + IsoDateText(*last.date), std::to_string(last.record.totalCalls)};
}

constexpr int kBadgeCharacter_px = 7;
constexpr int kBadgePadding_px = 6;

// Counts bytes as characters, which holds because the label is made of ASCII letters, digits and
// punctuation only. A label of 16 characters is 16 times 7 plus twice 6, or 124 pixels. The width
// must be taken before escaping, as an entity would count as several characters.
int LabelWidth_px(const BadgeText& badge) {
    return kBadgeCharacter_px * static_cast<int>(badge.label.size()) + 2 * kBadgePadding_px;
}
int ValueWidth_px(const BadgeText& badge) {
    return kBadgeCharacter_px * static_cast<int>(badge.value.size()) + 2 * kBadgePadding_px;
}

std::string BadgeSvg(const SiteSource& source, const HistoryCalendar& calendar) {
    const BadgeText badge = Badge(source, calendar);
    // The label's width is also where the value's ground begins, so the two rectangles meet
    // without a gap, and each text starts one padding inside its own.
    const int left = LabelWidth_px(badge), right = ValueWidth_px(badge);
    const std::string width = std::to_string(left + right);
    const std::string text = EscapeHtml(badge.label + ": " + badge.value);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"20\" viewBox=\"0 0 " + width +
           " 20\" role=\"img\" aria-label=\"" + text + "\">\n<title>" + text + "</title>\n"
           "<rect width=\"" + std::to_string(left) + "\" height=\"20\" fill=\"#0000AA\"/>\n"
           "<rect x=\"" + std::to_string(left) + "\" width=\"" + std::to_string(right) +
           "\" height=\"20\" fill=\"#FFFF55\"/>\n"
           "<g font-family=\"monospace\" font-size=\"12\">\n<text x=\"" + std::to_string(kBadgePadding_px) +
           "\" y=\"14\" fill=\"#FFFFFF\">" + EscapeHtml(badge.label) + "</text>\n<text x=\"" +
           std::to_string(left + kBadgePadding_px) + "\" y=\"14\" fill=\"#000000\">" + EscapeHtml(badge.value) +
           "</text>\n</g>\n</svg>\n";
}

// The three bars differ in height but all end at row 15, as 9 + 6, 5 + 10 and 7 + 8 do. The
// colours are fixed, since an icon file does not see the page's style sheet.
std::string FaviconSvg() {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">\n"
           "<rect width=\"16\" height=\"16\" fill=\"#000000\"/>\n<rect width=\"16\" height=\"3\" fill=\"#5555FF\"/>\n"
           "<rect x=\"2\" y=\"9\" width=\"3\" height=\"6\" fill=\"#FF5555\"/>\n"
           "<rect x=\"7\" y=\"5\" width=\"3\" height=\"10\" fill=\"#FF5555\"/>\n"
           "<rect x=\"12\" y=\"7\" width=\"3\" height=\"8\" fill=\"#FF5555\"/>\n</svg>\n";
}

std::string EmbedHtml(const SiteSource& source) {
    const std::vector<HistoryDay> shown = PictureDays(source.days);
    const std::string name = BoardText(source.board.name);
    std::string range;
    // Front and back of an empty vector are undefined, so the range stays empty when there is no
    // day to show.
    if (!shown.empty()) range = BoardText(shown.front().dateText) + " to " + BoardText(shown.back().dateText);
    // The page carries its own styles and does not load the site's sheet, so a change to the
    // screen rule there has to be made here as well. It is meant to sit in a frame on another
    // page: the heading's link targets the top window, so that following it replaces that page and
    // does not open the site inside the small frame.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>" + name + ": the last 10 days</title>\n<link rel=\"icon\" href=\"favicon.svg\" type=\"image/svg+xml\">\n<style>\n"
           "html { background: #000000; color: #AAAAAA; font-family: sans-serif; }\n"
           "body { margin: 0; padding: 8px; }\n"
           "svg.screen { display: block; width: 100%; max-width: 640px; height: auto; image-rendering: pixelated; }\n"
           "h1 { font-size: 1em; margin: 0 0 4px; }\na { color: #55FFFF; }\n</style>\n</head>\n<body>\n<main>\n<h1><a href=\"index.html\" target=\"_top\">" + name + "</a>: the last " + std::to_string(shown.size()) + " days</h1>\n<figure>\n" +
           ScreenPicture("picture", "Activity a day, " + range + ", oldest first, as the viewer draws it") +
           "<figcaption>Percent activity a day, " + range + ", the oldest on the left.</figcaption>\n</figure>\n"
           "</main>\n</body>\n</html>\n";
}

}  // namespace

// Works the badge out afresh, so it matches the file only when given the same source and calendar
// as DataFiles.
int BadgeWidth_px(const SiteSource& source, const HistoryCalendar& calendar) {
    const BadgeText badge = Badge(source, calendar);
    return LabelWidth_px(badge) + ValueWidth_px(badge);
}

// Each text is built just before its call and released after it, so the large ones are not all
// held at once. The file passed in is a temporary: the function must copy or write what it needs
// before it returns. If it throws, the files after that one are not made.
void DataFiles(const SiteSource& source, const HistoryCalendar& calendar,
               const std::function<void(const SiteFile&)>& take) {
    take({"history.json", HistoryJson(source, calendar), ""});
    take({"days.csv", DaysCsv(source), ""});
    take({"feed.xml", Feed(source, calendar), ""});
    take({"badge.svg", BadgeSvg(source, calendar), ""});
    take({"favicon.svg", FaviconSvg(), ""});
    take({"embed.html", EmbedHtml(source), ""});
}

// The chart rules here depend on the class names DailyChartSvg writes, such as ground, band, gaps,
// scale, axes and trend-0; renaming one there silently drops its print style. They work because a
// style rule wins over a fill or stroke attribute in the SVG. Only the first two trend lines have
// print rules, so a third would keep its screen colour on paper.
std::string SiteCss() {
    // A raw string: everything up to the closing delimiter is sent to the browser, so a note
    // inside it must be a CSS comment, and quotes or backslashes need no escape.
    return R"css(/* The board's statistics: the PC's colours on a dark page, their darker
   kin on a light one, ink only where it counts on paper. Every text is at
   4.5:1 or better against its ground. */
:root {
  color-scheme: dark light;
  --ground: #000000; --text: #AAAAAA; --strong: #FFFFFF; --heading: #FFFF55;
  --link: #55FFFF; --visited: #FF55FF; --caption: #55FF55; --rule: #555555;
  --bar: #0000AA; --bar-text: #FFFFFF; --gap: #1C1C1C; --head-ground: #111111;
}
@media (prefers-color-scheme: light) {
  :root {
    --ground: #FFFFFF; --text: #222222; --strong: #000000; --heading: #0000AA;
    --link: #0000AA; --visited: #880088; --caption: #005500; --rule: #AAAAAA;
    --bar: #0000AA; --bar-text: #FFFFFF; --gap: #EEEEEE; --head-ground: #F4F4F4;
  }
}
html { background: var(--ground); color: var(--text); }
body { margin: 0 auto; padding: 0 12px 12px; max-width: 1100px; font-family: sans-serif; line-height: 1.4; }
a { color: var(--link); }
a:visited { color: var(--visited); }
header.site { background: var(--bar); color: var(--bar-text); margin: 0 -12px 12px; padding: 6px 12px; }
header.site a, header.site a:visited { color: var(--bar-text); }
header.site .board { margin: 0; font-weight: bold; overflow-wrap: anywhere; }
nav ul { list-style: none; margin: 0; padding: 0; display: flex; flex-wrap: wrap; gap: 4px 16px; }
nav a { display: inline-block; padding: 4px 0; }
nav a[aria-current="page"] { font-weight: bold; text-decoration-thickness: 3px; }
nav.neighbours { margin: 8px 0; }
h1 { color: var(--heading); font-size: 1.6em; margin: 12px 0 4px; overflow-wrap: anywhere; }
h2 { color: var(--heading); font-size: 1.25em; margin: 1.6em 0 0.4em; border-bottom: 2px solid var(--rule); }
h1 a, h2 a, h1 a:visited, h2 a:visited { color: inherit; }
figure { margin: 8px 0; }
figcaption { margin-top: 4px; }
/* The viewer's 640x200 picture on a 4:3 screen, as a PC shows it, every
   pixel kept sharp. */
svg.screen { display: block; width: 100%; max-width: 800px; height: auto; image-rendering: pixelated; }
.charts { display: grid; grid-template-columns: repeat(auto-fit, minmax(min(100%, 460px), 1fr)); gap: 12px; }
svg.chart { display: block; width: 100%; height: auto; }
.table { max-width: 100%; overflow-x: auto; margin: 12px 0; }
/* A period's tables side by side where the width allows, one under the
   other on a phone. */
.tables { display: flex; flex-wrap: wrap; gap: 0 24px; align-items: flex-start; }
.tables > .table { min-width: 0; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; }
caption { text-align: left; color: var(--caption); padding: 4px 0; font-weight: bold; }
th, td { border: 1px solid var(--rule); padding: 2px 8px; }
thead th { color: var(--strong); background: var(--head-ground); vertical-align: bottom; font-weight: bold; }
td { text-align: right; white-space: nowrap; }
tbody th, tfoot th { text-align: left; font-weight: normal; color: var(--strong); }
tfoot th, tfoot td { font-weight: bold; }
tr.gap th, tr.gap td { background: var(--gap); font-style: italic; text-align: left; }
.date, time { white-space: nowrap; }
dl.files dt { margin-top: 8px; font-weight: bold; }
dl.files dd { margin-left: 16px; }
dl.files img { vertical-align: middle; }
pre { white-space: pre-wrap; overflow-wrap: anywhere; }
footer { margin-top: 24px; border-top: 2px solid var(--rule); font-size: 0.9em; }
@media (max-width: 600px) {
  body { padding: 0 6px 6px; font-size: 15px; }
  header.site { margin: 0 -6px 8px; padding: 4px 6px; }
  table { font-size: 13px; }
  th, td { padding: 2px 3px; }
  /* A link in a table stays a finger's width: 24 px high. */
  table a { display: inline-block; min-height: 24px; line-height: 24px; }
  /* A chart is drawn 640 units wide; on a phone its labels are drawn
     larger in those units, so that they stay readable at a third the size. */
  svg.chart text { font-size: 18px; }
  svg.chart text.heading { font-size: 15px; }
}
@media print {
  :root { --ground: #FFFFFF; --text: #000000; --strong: #000000; --heading: #000000; --link: #000000;
          --visited: #000000; --caption: #000000; --rule: #888888; --gap: #EEEEEE; --head-ground: #FFFFFF; }
  html, body { background: #FFFFFF; color: #000000; }
  body { max-width: none; padding: 0; font-size: 10pt; }
  header.site { background: none; color: #000000; margin: 0; padding: 0; }
  header.site a, header.site a:visited { color: #000000; }
  nav { display: none; }
  a { text-decoration: none; }
  svg.screen { max-width: 9cm; }
  svg.chart .ground { fill: #FFFFFF; }
  svg.chart .band { fill: #DDDDDD; }
  svg.chart .gaps { fill: #EEEEEE; }
  svg.chart .scale { stroke: #CCCCCC; }
  svg.chart .axes { stroke: #000000; }
  svg.chart text { fill: #000000; }
  svg.chart .trend-0 { stroke: #000000; }
  svg.chart .trend-1 { stroke: #555555; stroke-dasharray: 6 3; }
  .charts, .tables { display: block; }
  figure.chart { max-width: 12cm; break-inside: avoid; }
  tr { break-inside: avoid; }
}
)css";
}

}  // namespace duvo::stat
