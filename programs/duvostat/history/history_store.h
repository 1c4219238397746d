#pragma once

// What the history holds, and how a collect adds to it.
//
// A board is known by its key: the absolute path of its DUVO.DAT with every
// link resolved, the one name that stays the same whichever folder the
// collect runs from and however DuvoRead.Cfg spells the folder. Its name and
// sysop (PC text, as DuvoRead.Cfg holds them) are stored beside the key and
// follow the latest collect.
//
// A day is known by its date text, the stored characters exactly. Its
// calendar day (see board_date.h) is stored beside it when the text has
// one; the record's 45 bytes are kept whole, so a day comes back out exactly
// as the board wrote it. Each collect is a row of its own with its time,
// and each day names the collect that stored its values.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/day_record.h"
#include "programs/duvostat/board_date.h"
#include "programs/duvostat/history/history_database.h"

namespace duvo::stat {

struct BoardIdentity {
    std::string key;
    std::string name;   // PC text
    std::string sysop;  // PC text
};

// The board's two files as a collect read them: DuvoRead.Cfg written out
// again from the four values the viewer took from it (so the viewer reads
// the same values from it), and the 1125 bytes of DUVO.DAT it loads. The
// history keeps the latest collect's, which the report's viewer page shows.
struct BoardFiles {
    std::string config;
    std::string dayTable;
};

// Of two days with the same date text, the later one (by its place in the
// days given) is stored and the earlier is not.
struct SameDate {
    std::size_t earlier = 0;  // index in the days given: not stored
    std::size_t later = 0;    // the next day after it with that date text
};

// Calendar days, first to last, that no collect stored: between the latest
// day held and the earliest of a new collect, or between two days held.
struct DayGap {
    CalendarDate first;
    CalendarDate last;
    long Days() const { return DayNumber(last) - DayNumber(first) + 1; }
};

struct CollectCounts {
    int read = 0;  // the days stored or left as they were: not the earlier of a SameDate
    int added = 0;
    int changed = 0;
    std::vector<SameDate> sameDates;  // in the order of `earlier`
    // The days between the board's latest day before this collect and the
    // earliest it read, when they are apart: days the board's file no
    // longer held when it was read.
    std::optional<DayGap> gap;
};

// Stores `days` in one transaction: a day not yet held is added, a day held
// with other bytes is replaced, a day held with the same bytes is left as it
// is, and the days not given stay. A day is known by its date text, so when
// two of `days` share one only the later is stored: storing both would
// replace the one with the other on every collect, and a second collect of
// the same file would report days changed that did not change.
// `collectedAt` is the time, UTC, ISO 8601. The board's `files`, when
// given, replace those kept before.
CollectCounts CollectDays(HistoryDatabase& database, const BoardIdentity& board, std::span<const DayRecord> days,
                          std::string_view collectedAt, const std::optional<BoardFiles>& files = std::nullopt);

struct HistoryBoard {
    std::int64_t id = 0;
    std::string key;
    std::string name;
    std::string sysop;
};

struct HistoryDay {
    std::string dateText;  // PC text
    std::optional<CalendarDate> date;
    DayRecord record{};
    std::string storedAt;  // the time of the collect that stored it
};

std::vector<HistoryBoard> ListBoards(HistoryDatabase& database);

// The board's files as its latest collect read them; none for a history
// from before the files were kept, until its next collect.
std::optional<BoardFiles> LatestBoardFiles(HistoryDatabase& database, const HistoryBoard& board);

// The board `key` names: its key; or its DUVO.DAT or the folder holding
// it, in any case of the DOS names, found as collect finds them (or, for a
// board no longer there, as they were); or its name. With no key, the one
// board the history holds. A HistoryFailure (16) otherwise, and when
// several boards answer, listing them.
HistoryBoard ChooseBoard(HistoryDatabase& database, const std::optional<std::string>& key);

// The key a board's DUVO.DAT has, `dosName` found as collect finds it: its
// path with every link resolved, or, when it does not exist, its absolute
// path.
std::string BoardKeyOf(const std::string& dosName);
// The keys a --board path may mean: of the file, or of DUVO.DAT in the
// folder; both when nothing is there.
std::vector<std::string> BoardKeysOf(const std::string& name);
// Equal but for ASCII case.
bool SameDosName(std::string_view a, std::string_view b);

// Gives the board `from` (as ChooseBoard takes it) the key of the DUVO.DAT
// at `to` (a file or its folder), so that its history stays one after the
// board moved; in one transaction. Refused when `to` has no DUVO.DAT or
// already has a history. Says what it did.
std::string MoveBoard(HistoryDatabase& database, const std::string& from, const std::string& to);

// Which of a board's days a listing takes: every day, or only those with a
// calendar day, from `from` to `to` (either end open).
struct DayFilter {
    bool datedOnly = false;
    std::optional<CalendarDate> from;
    std::optional<CalendarDate> to;
};

// Gives `visit` each day that `filter` takes, the dated ones in calendar
// order, then those whose text has no calendar day, by text; one day is
// held at a time. A damaged day is a HistoryFailure (11) before any is
// given.
void ForEachDay(HistoryDatabase& database, const HistoryBoard& board, const DayFilter& filter,
                const std::function<void(const HistoryDay&)>& visit);
std::int64_t CountDays(HistoryDatabase& database, const HistoryBoard& board, const DayFilter& filter);
// The board's latest calendar day, if it has any.
std::optional<CalendarDate> LatestDate(HistoryDatabase& database, const HistoryBoard& board);
// Its first and last calendar days, if it has any.
struct DaySpan {
    CalendarDate first;
    CalendarDate last;
};
std::optional<DaySpan> DatedSpan(HistoryDatabase& database, const HistoryBoard& board);

// Gives `visit` each run of calendar days missing between the board's
// first and last day, in calendar order, cut to `filter`'s range.
void ForEachGap(HistoryDatabase& database, const HistoryBoard& board, const DayFilter& filter,
                const std::function<void(const DayGap&)>& visit);

// Every day of the board, in ForEachDay's order.
std::vector<HistoryDay> ReadDays(HistoryDatabase& database, const HistoryBoard& board);

// "1 day", "2 days".
std::string DayCount(std::int64_t days);

// The current time as collectedAt takes it.
std::string UtcTimeNow();

}  // namespace duvo::stat
