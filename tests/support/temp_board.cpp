/*
 * Sets up a board in a new folder, moves the process into it and undoes both at the end. The
 * current folder belongs to the whole process, so boards whose lifetimes overlap must end in
 * reverse order, and other threads see the change too.
 */
#include "tests/support/temp_board.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <stdlib.h>

namespace duvo::test {

DayTable NumberedDayTable() {
    DayTable table{};
    for (int day = 1; day <= kDayTableDays; ++day) {
        DayRecord& record = table.Day(day);
        const std::string date = "DAY " + std::to_string(day);
        record.dateLength = static_cast<std::uint8_t>(date.size());
        // Copies the text without a terminator, so dateLength tells where it ends: day 7 gives
        // "DAY 7" and a length of 5.
        std::memcpy(record.dateCharacters.data(), date.data(), date.size());
        record.users300 = static_cast<std::int16_t>(day);
        record.users2400 = static_cast<std::int16_t>(2 * day);
        record.percentActivity = static_cast<std::int16_t>(10 * day);
        record.totalCalls = static_cast<std::int16_t>(7 * day);
        record.kbUploaded = 1000 * day;
    }
    return table;
}

TempBoard::TempBoard(std::string_view config) : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "duvo-board-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    // mkdtemp has replaced the X's in `pattern` itself, so it now holds the real folder name.
    folder_ = pattern;
    std::filesystem::current_path(folder_);
    WriteFile("DuvoRead.Cfg", config);
}

TempBoard::~TempBoard() {
    // Leaves the folder before deleting it, so the process is not left in a folder that is gone.
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    // A test may have taken rights away from the folder, and without them its contents could not
    // be removed. The error codes keep both calls from throwing file errors out of the destructor.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(folder_, ignored);
}

void TempBoard::WriteFile(const std::string& relativePath, std::string_view bytes) const {
    const auto path = folder_ / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempBoard::WriteDayTable(const std::string& relativePath, const DayTable& table) const {
    // Writes the table's bytes as they lie in memory, so the file has exactly the layout of
    // DayTable.
    WriteFile(relativePath, std::string_view(reinterpret_cast<const char*>(&table), sizeof table));
}

std::string ConfigText(std::string_view bbsName, std::string_view sysopName, std::string_view dataPath,
                       std::string_view dayCount) {
    std::string text;
    for (std::string_view line : {bbsName, sysopName, dataPath, dayCount}) {
        text += line;
        text += "\r\n";
    }
    return text;
}

}  // namespace duvo::test
