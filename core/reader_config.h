#pragma once

// The viewer's configuration: DuvoRead.Cfg, four lines in the current folder.
//
//   1  the board's name
//   2  the sysop's name
//   3  the folder that holds DUVO.DAT (no file name, no trailing separator)
//   4  the number of valid days, as an integer
//
// A line ends at CR, CR LF or LF. Ctrl-Z or the end of the file ends all
// reading, quietly: values not reached are empty, the day count 0. Text lines
// keep their first 255 characters. The day count is clamped to 25 and has no
// lower bound. See reader_config.cpp for the number syntax.

#include <cstdint>

#include "core/bounded_text.h"
#include "core/byte_source.h"

namespace duvo {

inline constexpr int kMaxDayCount = 25;

struct ReaderConfig {
    Text255 bbsName;
    Text255 sysopName;
    Text255 dataPath;  // the viewer puts the day table's whole name here once it is loaded
    std::int16_t dayCount = 0;
};

// The configuration file's name, as the program asks for it.
inline constexpr const char* kConfigFileName = "DuvoRead.Cfg";

// Reads a configuration from any byte source. An invalid number stops the
// program with error 106; a failing source stops it with its own error.
ReaderConfig ParseConfiguration(ByteSource& source);

// Opens DuvoRead.Cfg in the current folder (matched without regard to case),
// reads it and closes it. Any failure stops the program with the run-time
// error report.
ReaderConfig LoadConfiguration();

}  // namespace duvo
