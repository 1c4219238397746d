#include "core/day_table.h"

#include <array>
#include <cstring>
#include <string>

#include "core/input_file.h"
#include "core/runtime_error.h"

namespace duvo {

DayTable ReadDayTableFile(std::string_view dosName) {
    // Read-only: the viewer never writes the table, and the old program's
    // read/write open refused a write-protected file for no gain.
    InputFile file(dosName, {ErrorLocation::DayTableOpen, ErrorLocation::DayTableRead, ErrorLocation::DayTableClose,
                             "the day table"});
    std::array<char, kDayTable_bytes> bytes{};
    // The file's size is not asked first: what counts is what can be read.
    if (const std::size_t read_bytes = file.Read(bytes); read_bytes < bytes.size()) {
        file.Stop(static_cast<int>(DosError::ReadPastEnd), ErrorLocation::DayTableRead,
                  "holds " + std::to_string(read_bytes) + " bytes, fewer than the 1125 of 25 days");
    }
    file.Close();

    DayTable table;
    std::memcpy(&table, bytes.data(), bytes.size());
    return table;
}

std::string DayTableFileName(std::string_view dataPath) {
    std::string fileName(dataPath);
    fileName += '\\';
    fileName += kDayTableFileName;
    return fileName;
}

DayTable LoadDayTable(const ReaderConfig& config) {
    // The file is opened by its whole name. The screen shows the name cut to
    // 255 characters; the old program also cut the name it opened, at 79,
    // which could open some other file or none, so that cut is gone.
    return ReadDayTableFile(DayTableFileName(config.dataPath.View()));
}

}  // namespace duvo
