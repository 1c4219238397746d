// Any 0 to 5000 bytes as DUVO.DAT, then one record on the record screen (day
// 1 + length % 25, so every slot is drawn as lengths vary) or, for one input
// in sixteen (those whose length is a multiple of 16), every record and ten
// of them in the activity chart. Drawing them all for every input cost 25
// times as much, and a chart many times more, for screens that depend on
// the one record's bytes only; the chart's own calls are fuzzed by the
// graphics and mosaic targets too.
//
// A file shorter than 1125 bytes stops the program with error 100 and
// nothing else; a longer one loads exactly its first 1125 bytes. Each record
// then draws: its date on row 4 exactly as stored (at most 8 characters,
// whatever the length byte says), the cursor left at (1, 25), and the chart
// leaves only the 16 colours in the frame. The bytes after the table, which
// the loader ignores, serve as the board's and the sysop's names, so long
// values wrap over the later rows as they would from a real configuration.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "core/day_table.h"
#include "core/driver.h"
#include "core/runtime_error.h"
#include "fuzz/fuzz_folder.h"
#include "fuzz/fuzz_script.h"
#include "fuzz/scripted_front_end.h"
#include "platform/pc_platform.h"
#include "platform/program_halt.h"
#include "screens/activity_chart.h"
#include "screens/record_screen.h"

namespace duvo::fuzz {
namespace {

constexpr std::size_t kMaxFile_bytes = 5000;
constexpr int kDateRow = 3;  // row 4, 0-based
constexpr std::string_view kDateLabel = "Date  --> ";

void CheckDateRow(const PcDisplay& display, const DayRecord& record) {
    const std::string_view date = record.Date();
    Require(date.size() <= DayRecord::kDateCapacity, "a date longer than its 8 characters");
    for (int column = 0; column < kTextColumns; ++column) {
        const std::size_t i = static_cast<std::size_t>(column);
        const char expected = i < kDateLabel.size()                 ? kDateLabel[i]
                              : i < kDateLabel.size() + date.size() ? date[i - kDateLabel.size()]
                                                                    : ' ';
        Require(display.Cell(column, kDateRow).character == static_cast<std::uint8_t>(expected),
                "row 4 does not show the stored date");
    }
}

// Whether every pixel holds one of the 16 colours, tested a word of 8 at a
// time. The loop reads the frame it is given, whole, through indices it
// bounds itself: checking the address of each load, as the sanitizers
// would, made it cost as much as drawing the chart.
__attribute__((no_sanitize("address", "undefined"))) bool OnlySixteenColours(
    const GraphicsFrame& frame) {
    const std::uint8_t* const pixels = frame.data();
    std::uint64_t highBits = 0;
    for (std::size_t i = 0; i + sizeof highBits <= sizeof frame; i += sizeof highBits) {
        std::uint64_t word;
        __builtin_memcpy(&word, pixels + i, sizeof word);
        highBits |= word & 0xF0F0F0F0F0F0F0F0u;
    }
    return highBits == 0;
}

// A fresh platform for each input, built in the same storage every time:
// allocating one, as large as its frame, cost more than drawing a record.
class FreshPlatform {
public:
    explicit FreshPlatform(FrontEnd& frontEnd) : platform_(new (Storage()) PcPlatform(frontEnd)) {}
    ~FreshPlatform() { platform_->~PcPlatform(); }
    FreshPlatform(const FreshPlatform&) = delete;
    FreshPlatform& operator=(const FreshPlatform&) = delete;

    PcPlatform* operator->() const { return platform_; }
    PcPlatform& operator*() const { return *platform_; }

private:
    static void* Storage() {
        struct Bytes {
            alignas(PcPlatform) unsigned char bytes[sizeof(PcPlatform)];
        };
        static const auto storage = std::make_unique<Bytes>();
        return storage->bytes;
    }

    PcPlatform* platform_;
};

// Draws days [firstDay, lastDay], then, unless chartStartDay is 0, the chart.
void DrawRecords(const DayTable& table, const ReaderConfig& config, int firstDay, int lastDay, int chartStartDay) {
    ScriptedFrontEnd frontEnd(KeyEvent::Character('\r'));
    const FreshPlatform platform(frontEnd);
    RegisterGraphicsResources(platform->graphics, platform->console);
    for (int day = firstDay; day <= lastDay; ++day) {
        DrawRecordScreen(platform->console, table.Day(day), config);
        CheckDateRow(platform->display, table.Day(day));
        Require(platform->display.cursorColumn == 0 && platform->display.cursorRow == kTextRows - 1,
                "the record screen left the cursor off (1, 25)");
    }
    if (chartStartDay == 0) return;
    ShowActivityChart(*platform, GraphicsSelection{}, table, chartStartDay, kDayTableDays);
    Require(platform->display.mode == DisplayMode::Text, "the chart did not leave graphics mode");
    Require(OnlySixteenColours(platform->display.frame), "a pixel outside the 16 colours");
}

}  // namespace
}  // namespace duvo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace duvo;
    using namespace duvo::fuzz;
    const std::string_view bytes(reinterpret_cast<const char*>(data), std::min(size, kMaxFile_bytes));
    WriteWholeFile(FuzzFolder() / kDayTableFileName, bytes);

    ReaderConfig config;
    const std::string_view names = bytes.substr(std::min(bytes.size(), kDayTable_bytes));
    config.bbsName.Assign(names);
    config.sysopName.Assign(names.substr(std::min(names.size(), Text255::kCapacity)));
    config.dataPath.Assign(FuzzFolder().string());
    config.dayCount = kDayTableDays;

    DayTable table{};
    try {
        table = LoadDayTable(config);
    } catch (const ProgramHalt& halt) {
        Require(bytes.size() < kDayTable_bytes, "a stop although the file holds a whole table");
        Require(halt.exitCode == static_cast<int>(DosError::ReadPastEnd), "a short file stopped with another error");
        Require(halt.report == FormatRuntimeErrorReport(halt.exitCode, ErrorLocation::DayTableRead),
                "the report of error 100");
        return 0;
    }
    Require(bytes.size() >= kDayTable_bytes, "a short file loaded");
    Require(std::memcmp(&table, bytes.data(), kDayTable_bytes) == 0, "the table is not the file's first 1125 bytes");
    Require(config.dataPath.View() == FuzzFolder().string(), "the load changed the configured path");

    // Any day is reached both ways: 16 and 25 share no factor.
    const int day = 1 + static_cast<int>(bytes.size() % kDayTableDays);
    if (bytes.size() % 16 == 0) {
        DrawRecords(table, config, 1, kDayTableDays, day);
    } else {
        DrawRecords(table, config, day, day, 0);
    }
    return 0;
}
