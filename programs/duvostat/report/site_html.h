#pragma once

// What the site's pages and data files share: the board's texts made safe,
// numbers as the tables show them, the file names of the periods' pages.

#include <string>
#include <string_view>

#include "programs/duvostat/board_date.h"
#include "programs/duvostat/history/history_store.h"

namespace duvo::stat {

// PC text as UTF-8, escaped for an element or an attribute.
std::string BoardText(std::string_view pcText);

std::string WholeNumber(long long value);
std::string OneDecimal(double value);

std::string MonthFile(int year, int month);  // "month-2000-01.html"
std::string YearFile(int year);              // "year-2000.html"

// "<time class="date" datetime="2000-01-05">2000-01-05</time>"
std::string DateTime(const CalendarDate& date);

// The viewer's 640x200 picture shown on a 4:3 screen, as the PC shows it:
// its pixels twice as tall as they are wide and a little more. `label` is
// plain text, already escaped.
std::string ScreenPicture(const std::string& id, const std::string& label);

}  // namespace duvo::stat
