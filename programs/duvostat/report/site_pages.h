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
//   feed.xml              an Atom feed, one entry a day collected
//   badge.svg             the last day's calls
//   favicon.svg           the site's icon
//   embed.html            the 10-day picture, for a board's own home page
//   activity-10.png       the viewer's 640x200 chart of the last 10 days
//                         collected, also the pages' link-preview image
//   viewer/               the viewer itself, when it is installed (see
//                         viewer_folder.h), linked from the overview
//
// Each page is the same bytes for the same history: the only time on it is
// that of the last collect. Every text from the board is escaped, so no byte
// of a DUVO.DAT or DuvoRead.Cfg can become markup.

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
};

struct SiteSource {
    HistoryBoard board;
    std::span<const HistoryDay> days;  // every day, as ReadDays gives them
    std::string lastCollected;         // UTC, ISO 8601
    std::string chartPng;              // the 10-day picture's bytes
    bool viewer = false;               // viewer/ is written beside the pages
};

inline constexpr std::string_view kSiteChart = "activity-10.png";

// Every file of the site but the 10-day picture, which the caller draws,
// handed to `take` one at a time, so that no more than one is held at once.
void BuildSite(const SiteSource& source, const std::function<void(const SiteFile&)>& take);

// The days the 10-day picture shows: the last ten dated ones in calendar
// order (the last ten of all when none is dated).
std::vector<HistoryDay> PictureDays(std::span<const HistoryDay> days);

// Whether a name in the report's folder is one the report writes (or wrote
// in an earlier version).
bool IsSiteFileName(std::string_view name);
// The same for its folders: viewer/.
bool IsSiteFolderName(std::string_view name);

}  // namespace duvo::stat
