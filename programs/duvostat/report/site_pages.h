#pragma once

// The report's site: static pages that need no server and no JavaScript,
// and the data beside them.
//
//   index.html            the overview: the viewer's 10-day picture, the
//                         last 30 days, this month so far with an estimate,
//                         all-time totals and averages, records, the top 10
//                         days, moving averages, the same days a year before
//   months.html           every month's totals, each linked to its page
//   years.html            every year's totals, each linked to its page
//   days.html             every day collected, the gaps marked
//   data.html             what the data files hold, and the embed's code
//   month-YYYY-MM.html    one page a calendar month: its days, charts and
//                         totals over exactly the days it has had
//   year-YYYY.html        one page a year: its months, charts and totals
//   style.css             dark and light themes (prefers-color-scheme) and
//                         a print style
//   history.json          every day, ISO dates, with a schema version
//   days.csv              every day, one row each
//   feed.xml              an Atom feed, an entry for each of the last 60 days
//   badge.svg             the last day's calls
//   favicon.svg           the site's icon
//   embed.html            the 10-day picture, for a board's own home page
//   activity-10.png       the viewer's 640x200 chart of the last 10 days
//                         collected, also the pages' link-preview image
//   viewer/               the viewer itself, when it is installed (see
//                         viewer_folder.h), linked from the overview
//
// Each page is the same bytes for the same history: the only time on it is
// that of the last collect, and only on the pages of the whole history (a
// month's or a year's page has none, so that it stays as it was until its
// own days change). Every text from the board is escaped, so no byte of a
// DUVO.DAT or DuvoRead.Cfg can become markup.
//
// A month's and a year's page also have a key: a hash of everything the
// page is made from (the board's texts, the period as the history cuts it,
// its neighbours, and every day it shows or averages over). The same
// program makes the same bytes from the same key, so a report can keep a
// page it wrote before without making it again.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "programs/duvostat/history/history_store.h"

namespace duvo::stat {

struct SiteFile {
    std::string name;
    std::string bytes;
    std::string key;  // a month's or a year's page: what it was made from; else empty
};

struct SiteSource {
    HistoryBoard board;
    std::span<const HistoryDay> days;  // every day, as ReadDays gives them
    std::string lastCollected;         // UTC, ISO 8601
    bool viewer = false;               // viewer/ is written beside the pages
};

inline constexpr std::string_view kSiteChart = "activity-10.png";
// The report's record of the pages it made and from what (history_report.cpp).
inline constexpr std::string_view kSitePageRecord = ".report-pages";

// Whether the page `name`, made from `key`, is already there as made from
// that key, and is kept: then it is not made again.
using KeptPage = std::function<bool(const std::string& name, const std::string& key)>;

// Every file of the site but the 10-day picture, which the caller draws,
// handed to `take` one at a time, so that no more than one is held at once;
// a page that `kept` keeps is not made.
void BuildSite(const SiteSource& source, const std::function<void(const SiteFile&)>& take,
               const KeptPage& kept = nullptr);

// The days the 10-day picture shows: the last ten dated ones in calendar
// order (the last ten of all when none is dated).
std::vector<HistoryDay> PictureDays(std::span<const HistoryDay> days);

// Whether a name in the report's folder is one the report writes (or wrote
// in an earlier version).
bool IsSiteFileName(std::string_view name);
// The same for its folders: viewer/.
bool IsSiteFolderName(std::string_view name);

}  // namespace duvo::stat
