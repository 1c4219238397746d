#pragma once

// The files beside the site's pages: the data for other programs, the feed,
// the badge, the embeddable chart, and the one style sheet.
//
//   history.json  {"schema": 1, "board": {"name", "sysop"}, "lastCollected",
//                 "first", "last", "daysCollected", "daysMissing",
//                 "gaps": [{"from", "to", "days"}],
//                 "days": [{"date" (ISO, or null), "dateText", and every
//                 field of the record by its export name}]}
//   days.csv      date (ISO, empty when none), dateText, then the fields
//                 in the record's order, reserved31 left out
//   feed.xml      Atom: an entry for each of the last 60 days collected,
//                 newest first, each updated at the collect that stored it

#include <functional>
#include <string>
#include <vector>

#include "programs/duvostat/report/site_calendar.h"
#include "programs/duvostat/report/site_pages.h"

namespace duvo::stat {

inline constexpr int kSiteDataSchema = 1;

void DataFiles(const SiteSource& source, const HistoryCalendar& calendar,
               const std::function<void(const SiteFile&)>& take);
int BadgeWidth_px(const SiteSource& source, const HistoryCalendar& calendar);
std::string SiteCss();

}  // namespace duvo::stat
