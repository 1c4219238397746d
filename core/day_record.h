#pragma once

// One day of the board's statistics, exactly as DUVO.DAT stores it, and the
// 25-day table the viewer loads.
//
// The record is 45 bytes, packed with no alignment, integers little-endian
// and signed. The struct mirrors the bytes one to one, so a table is loaded
// by copying the file's first 1125 bytes into it:
//
//   offset  width  field            screen label
//        0      9  date             "Date  --> " (length byte + 8 characters)
//        9      2  users300         "300  bps --> "
//       11      2  users1200        "1200 bps --> "
//       13      2  users2400        "2400 bps --> "
//       15      2  users9600        "9600 bps --> "
//       17      2  usersOther       "Other    --> "
//       19      2  percentActivity  "Percent Activity --> " (tenths of a percent)
//       21      2  totalCalls       "Tot Number Calls --> "
//       23      2  newUsers         "Number New Users --> "
//       25      2  publicPosts      "Number Pub Posts --> "
//       27      2  privatePosts     "Number Pri Posts --> "
//       29      2  sysopNotes       "# Notes to Sysop --> "
//       31      2  reserved31       (never shown)
//       33      2  uploads          "# Uploads    --> "
//       35      2  downloads        "# Downloads  --> "
//       37      4  kbUploaded       "K Uploads    --> "
//       41      4  kbDownloaded     "K Downloads  --> "
//
// Note that the two 16-bit counts come before the two 32-bit totals, while
// the record screen lists uploads, K uploads, downloads, K downloads.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace duvo {

static_assert(std::endian::native == std::endian::little,
              "DayRecord mirrors the file's little-endian bytes; a big-endian host needs byte swapping");

#pragma pack(push, 1)
struct DayRecord {
    static constexpr std::size_t kDateCapacity = 8;

    std::uint8_t dateLength;
    std::array<char, kDateCapacity> dateCharacters;
    std::int16_t users300;
    std::int16_t users1200;
    std::int16_t users2400;
    std::int16_t users9600;
    std::int16_t usersOther;
    std::int16_t percentActivity;
    std::int16_t totalCalls;
    std::int16_t newUsers;
    std::int16_t publicPosts;
    std::int16_t privatePosts;
    std::int16_t sysopNotes;
    std::uint16_t reserved31;
    std::int16_t uploads;
    std::int16_t downloads;
    std::int32_t kbUploaded;
    std::int32_t kbDownloaded;

    // The date as text. A length byte above 8 (the file is damaged or was
    // written by something else) shows all 8 stored characters and never
    // reaches past the record.
    std::string_view Date() const {
        const std::size_t length = dateLength < kDateCapacity ? dateLength : kDateCapacity;
        return {dateCharacters.data(), length};
    }
};
#pragma pack(pop)

inline constexpr std::size_t kDayRecord_bytes = 45;
static_assert(sizeof(DayRecord) == kDayRecord_bytes);
static_assert(offsetof(DayRecord, dateLength) == 0);
static_assert(offsetof(DayRecord, users300) == 9);
static_assert(offsetof(DayRecord, users1200) == 11);
static_assert(offsetof(DayRecord, users2400) == 13);
static_assert(offsetof(DayRecord, users9600) == 15);
static_assert(offsetof(DayRecord, usersOther) == 17);
static_assert(offsetof(DayRecord, percentActivity) == 19);
static_assert(offsetof(DayRecord, totalCalls) == 21);
static_assert(offsetof(DayRecord, newUsers) == 23);
static_assert(offsetof(DayRecord, publicPosts) == 25);
static_assert(offsetof(DayRecord, privatePosts) == 27);
static_assert(offsetof(DayRecord, sysopNotes) == 29);
static_assert(offsetof(DayRecord, reserved31) == 31);
static_assert(offsetof(DayRecord, uploads) == 33);
static_assert(offsetof(DayRecord, downloads) == 35);
static_assert(offsetof(DayRecord, kbUploaded) == 37);
static_assert(offsetof(DayRecord, kbDownloaded) == 41);

inline constexpr int kDayTableDays = 25;
inline constexpr std::size_t kDayTable_bytes = kDayRecord_bytes * kDayTableDays;

// Records are numbered 1 to 25, as the screens address them.
struct DayTable {
    std::array<DayRecord, kDayTableDays> records;

    const DayRecord& Day(int number) const { return records[static_cast<std::size_t>(number - 1)]; }
    DayRecord& Day(int number) { return records[static_cast<std::size_t>(number - 1)]; }
};
static_assert(sizeof(DayTable) == kDayTable_bytes);

// The day after `day`, back to 1 after the last valid one.
inline std::int16_t NextDay(std::int16_t day, std::int16_t dayCount) {
    const int next = day + 1;
    return next > dayCount ? std::int16_t{1} : static_cast<std::int16_t>(next);
}

}  // namespace duvo
