#pragma once

// `duvostat report DIR`: the board's history as a static web page that
// needs no server and no JavaScript.
//
//   index.html       the board's name; the viewer's chart of the last 10
//                    days; the last 30, 90 and 365 days as charts of
//                    activity, calls, new users and posts a day, with the
//                    days and the months' totals and averages in tables
//   style.css        the one style sheet
//   activity-10.png  the viewer's 640x200 chart, shown at 4:3 with sharp
//                    scaling
//
// A long view covers the calendar days up to the latest day collected; a
// day missing from the history has no bar and no row. Every text from the
// board is escaped, so nothing in a DUVO.DAT or DuvoRead.Cfg can become
// markup.

#include <span>
#include <string>
#include <string_view>

#include "programs/duvostat/history/history_store.h"

namespace duvo::stat {

inline constexpr std::string_view kReportPage = "index.html";
inline constexpr std::string_view kReportStyle = "style.css";
inline constexpr std::string_view kReportChart = "activity-10.png";

// The days the report's charts show, the dated ones only, in calendar
// order (every day when none has a calendar day).
std::string ReportHtml(const HistoryBoard& board, std::span<const HistoryDay> days, std::string_view madeAt);
std::string ReportCss();

// Text made safe inside HTML, in an element or an attribute.
std::string EscapeHtml(std::string_view utf8);

// Builds the folder beside `folder` and puts it in place; a Failure when it
// cannot be written.
void WriteReport(const std::string& folder, const HistoryBoard& board, std::span<const HistoryDay> days,
                 std::string_view madeAt);

}  // namespace duvo::stat
