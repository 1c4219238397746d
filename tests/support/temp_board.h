#pragma once

// A board in a fresh temporary folder, made current for the test's lifetime:
// a DuvoRead.Cfg and, unless told otherwise, a 1125-byte DUVO.DAT.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/day_record.h"

namespace duvo::test {

// A table whose records are easy to tell apart: day k has the date "DAY k",
// percentActivity 10*k and every count a multiple of k.
DayTable NumberedDayTable();

class TempBoard {
public:
    // `config` is written as given (line ends included).
    explicit TempBoard(std::string_view config);
    ~TempBoard();
    TempBoard(const TempBoard&) = delete;
    TempBoard& operator=(const TempBoard&) = delete;

    void WriteFile(const std::string& relativePath, std::string_view bytes) const;
    void WriteDayTable(const std::string& relativePath, const DayTable& table) const;
    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

// The four configuration lines with CR LF ends.
std::string ConfigText(std::string_view bbsName, std::string_view sysopName, std::string_view dataPath,
                       std::string_view dayCount);

}  // namespace duvo::test
