#pragma once

// Loading DUVO.DAT: the configured folder plus "\DUVO.DAT", 1125 bytes.

#include <string>
#include <string_view>

#include "core/day_record.h"
#include "core/reader_config.h"

namespace duvo {

inline constexpr const char* kDayTableFileName = "DUVO.DAT";

// The day table's whole name: the data path, "\" and DUVO.DAT.
std::string DayTableFileName(std::string_view dataPath);

// Opens DayTableFileName(config.dataPath) read-only, reads the first 1125
// bytes and closes the file. A file shorter than that stops the program with
// error 100; every other failure with its own error number. The
// configuration is left as it is.
DayTable LoadDayTable(const ReaderConfig& config);

// The table in the file of that DOS name (found as ResolveDosPath finds it):
// its first 1125 bytes, read, checked and closed as LoadDayTable does, with
// the same error numbers and locations.
DayTable ReadDayTableFile(std::string_view dosName);

}  // namespace duvo
