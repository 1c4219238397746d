#pragma once

// The sheet as JSON (RFC 8259): an array with one object per day, its keys
// the sheet's columns, written one object a line:
//
//   [
//     {"date": "03/01/94", "users300": 1, ..., "dateLength": null, "dateTail": null},
//     ...
//   ]
//
// Numbers are JSON numbers, texts are strings, and an empty cell is null.
// On reading, keys may come in any order and may be left out.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/day_record.h"
#include "programs/duvostat/sheet/day_sheet.h"
#include "programs/duvostat/sheet/sheet_input.h"

namespace duvo::stat {

// A text as a JSON string: quoted, with quotes, backslashes and controls
// escaped; the rest of its UTF-8 as it is.
std::string JsonString(std::string_view utf8);

// One day's object on its line, indented, without the comma or line end
// that follow it; sheet_format.h puts the array together.
std::string JsonObject(const DayRecord& record, SheetDates dates = SheetDates::BoardText);

// The rows of a JSON text, up to the table's 25; an object after them is an
// error, and nothing after it is read. Text that is not JSON, or JSON of
// another shape, is thrown as a Failure naming the line and column.
std::vector<SheetRow> ReadJson(SheetInput& input, std::vector<std::string>& errors);

}  // namespace duvo::stat
