/*
 * Keeps boards' day records in an SQLite history and reads them back. CollectDays writes one
 * collect in a single transaction: it finds or adds the board's row, logs the collect, stores the
 * days whose bytes are new or different, and only then fills in the counts and commits.
 * ChooseBoard turns what a user typed into a board, whose id the reading functions then take.
 * ForEachDay is the one path by which whole days come out, and ForEachGap and ReadDays are built
 * on it. Dates are compared in SQL as ISO text, whose order is calendar order.
 */
#include "programs/duvostat/history/history_store.h"

#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <unordered_map>
#include <variant>

#include "core/dos_path.h"
#include "programs/duvostat/board_file.h"

#include "programs/duvostat/failure.h"
#include "programs/duvostat/pc_text.h"

namespace duvo::stat {

namespace {

// A view of the record's own memory, copying nothing, so it is good only while the record lives.
std::string_view RecordBytes(const DayRecord& record) {
    return {reinterpret_cast<const char*>(&record), sizeof record};
}

// Inserts the board, or refreshes its name and sysop, and then reads the id back by key. The id
// cannot come from the last insert rowid, since SQLite leaves that alone when the conflict branch
// runs. IS NOT treats NULL as a value, so a board whose name and sysop are unchanged is not
// rewritten. After the upsert the row surely exists, so the select's Step is not tested.
std::int64_t BoardId(HistoryDatabase& database, const BoardIdentity& board) {
    HistoryStatement upsert(database,
                            "INSERT INTO board (key, name, sysop) VALUES (?1, ?2, ?3) "
                            "ON CONFLICT (key) DO UPDATE SET name = excluded.name, sysop = excluded.sysop "
                            "WHERE name IS NOT excluded.name OR sysop IS NOT excluded.sysop");
    upsert.BindText(1, board.key).BindBlob(2, board.name).BindBlob(3, board.sysop).Step();
    HistoryStatement select(database, "SELECT id FROM board WHERE key = ?1");
    select.BindText(1, board.key);
    select.Step();
    return select.Integer(0);
}

// For each day, the index of the next day with the same date text; none
// for a day whose text no later day repeats. One pass from the end.
std::vector<std::optional<std::size_t>> NextWithSameDate(std::span<const DayRecord> days) {
    // Going backwards, `nearest` holds for each text the closest later index seen so far. Texts A,
    // B, A, A give 2, none, 3, none: each repeat points to the next one, not to the last. The
    // map's keys are views into `days`, so no text is copied.
    std::vector<std::optional<std::size_t>> next(days.size());
    std::unordered_map<std::string_view, std::size_t> nearest;
    for (std::size_t i = days.size(); i-- > 0;) {
        const auto [found, inserted] = nearest.try_emplace(days[i].Date(), i);
        if (!inserted) {
            next[i] = found->second;
            found->second = i;
        }
    }
    return next;
}

}  // namespace

CollectCounts CollectDays(HistoryDatabase& database, const BoardIdentity& board, std::span<const DayRecord> days,
                          std::string_view collectedAt, const std::optional<BoardFiles>& files) {
    // Opened before anything is read, so that the latest day held and the records compared below
    // belong to the same state the writes go to.
    database.BeginWriting();
    const std::int64_t boardId = BoardId(database, board);

    // The collect's row goes in first, with zero counts, because each stored day names its id. The
    // real counts are known only after the loop and are written just before Commit.
    HistoryStatement logCollect(database,
                                "INSERT INTO collection (board, collected_at, days_read, days_added, days_changed) "
                                "VALUES (?1, ?2, 0, 0, 0)");
    logCollect.Bind(1, boardId).BindText(2, collectedAt).Step();
    // Read straight after the insert: a day added further down would change the last rowid.
    const std::int64_t collectionId = sqlite3_last_insert_rowid(database.Handle());

    // Both statements are prepared once and used again for each day, hence the Reset calls in the
    // loop.
    HistoryStatement find(database, "SELECT record FROM day WHERE board = ?1 AND date_text = ?2");
    HistoryStatement store(database,
                           "INSERT INTO day (board, date_text, calendar_date, record, stored_by) "
                           "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (board, date_text) DO UPDATE SET "
                           "calendar_date = excluded.calendar_date, record = excluded.record, "
                           "stored_by = excluded.stored_by");
    CollectCounts counts;
    // Along the index: BeginWriting has seen every calendar_date right.
    HistoryStatement latest(database, "SELECT max(calendar_date) FROM day WHERE board = ?1");
    // Asked before the loop stores anything, or the new days would themselves count as held and
    // hide the gap. max() over no rows still gives one row, holding NULL, which is why IsNull
    // decides and not Step.
    latest.Bind(1, boardId).Step();
    const std::optional<CalendarDate> latestHeld = latest.IsNull(0) ? std::nullopt : ParseIsoDate(latest.Text(0));
    std::optional<CalendarDate> earliestRead;
    const std::vector<std::optional<std::size_t>> nextWithSameDate = NextWithSameDate(days);
    for (std::size_t i = 0; i < days.size(); ++i) {
        // Only the last day of a run with the same text gets past this point. For texts A, B, A
        // the pair {0, 2} is noted, and `read` ends at 2, not 3.
        if (const std::optional<std::size_t> later = nextWithSameDate[i]) {
            counts.sameDates.push_back({i, *later});
            continue;
        }
        const DayRecord& record = days[i];
        ++counts.read;
        // Taken before the comparison with the stored bytes, so days left unchanged count here
        // too. A collect that overlaps what is held therefore shows no gap. Days without a
        // calendar day take no part.
        if (const auto date = ParseBoardDate(record.Date()); date && (!earliestRead || *date < *earliestRead)) {
            earliestRead = date;
        }
        const std::string_view dateText = record.Date();
        find.BindBlob(2, dateText).Bind(1, boardId);
        const bool held = find.Step();
        // Compared while `find` still stands on its row, because a column can no longer be read
        // after Reset. The whole record counts, so one differing byte makes the day changed.
        const bool same = held && find.Text(0) == RecordBytes(record);
        find.Reset();
        if (same) continue;
        ++(held ? counts.changed : counts.added);

        // An unchanged day never gets here and so keeps the collect that first stored those bytes.
        // A changed day takes this collect's id along with its new record.
        store.Bind(1, boardId).BindBlob(2, dateText);
        if (const auto date = ParseBoardDate(dateText)) {
            store.BindText(3, IsoDateText(*date));
        } else {
            // NULL marks a text with no calendar day; ForEachDay selects these days apart from the
            // dated ones.
            store.BindNull(3);
        }
        store.BindBlob(4, RecordBytes(record)).Bind(5, collectionId).Step();
        store.Reset();
    }

    // A difference of 1 means neighbouring days, and 0 or less means that the collect reaches back
    // into what is held. With the 3rd held last and the 7th read first the difference is 4, and
    // the gap runs from the 4th to the 6th.
    if (latestHeld && earliestRead && DayNumber(*earliestRead) - DayNumber(*latestHeld) > 1) {
        counts.gap = DayGap{DateOfDayNumber(DayNumber(*latestHeld) + 1), DateOfDayNumber(DayNumber(*earliestRead) - 1)};
    }

    // One row a board: a later collect overwrites the files of the one before. A collect given no
    // files leaves the kept ones as they are, still naming the collect they came from.
    if (files) {
        HistoryStatement keep(database,
                               "INSERT INTO board_file (board, collection, config, day_table) VALUES (?1, ?2, ?3, ?4) "
                               "ON CONFLICT (board) DO UPDATE SET collection = excluded.collection, "
                               "config = excluded.config, day_table = excluded.day_table");
        keep.Bind(1, boardId).Bind(2, collectionId).BindBlob(3, files->config).BindBlob(4, files->dayTable).Step();
    }

    HistoryStatement count(database,
                           "UPDATE collection SET days_read = ?2, days_added = ?3, days_changed = ?4 WHERE id = ?1");
    count.Bind(1, collectionId).Bind(2, counts.read).Bind(3, counts.added).Bind(4, counts.changed).Step();
    database.Commit();
    return counts;
}

std::optional<BoardFiles> LatestBoardFiles(HistoryDatabase& database, const HistoryBoard& board) {
    // Asked first, because SQLite cannot prepare a SELECT on a table that does not exist.
    if (!database.HasBoardFiles()) return std::nullopt;
    HistoryStatement files(database,
                           "SELECT config, day_table FROM board_file WHERE board = ?1");
    files.Bind(1, board.id);
    if (!files.Step()) return std::nullopt;
    return BoardFiles{files.Text(0), files.Text(1)};
}

// Ordered by key, so that the lists in ChooseBoard's messages come out in the same order each
// time.
std::vector<HistoryBoard> ListBoards(HistoryDatabase& database) {
    std::vector<HistoryBoard> boards;
    HistoryStatement select(database, "SELECT id, key, name, sysop FROM board ORDER BY key");
    while (select.Step()) boards.push_back({select.Integer(0), select.Text(1), select.Text(2), select.Text(3)});
    return boards;
}

// Tries the exact key, then the paths the text may mean, then those paths in any ASCII case, then
// the name. Each step runs only when the one before found nothing, so a board's exact key wins
// over another board's name. Only the last two steps can find several boards, and they go through
// oneOf.
HistoryBoard ChooseBoard(HistoryDatabase& database, const std::optional<std::string>& key) {
    const std::vector<HistoryBoard> boards = ListBoards(database);
    if (boards.empty()) throw HistoryFailure{kHistoryEmptyExitCode, database.Path() + ": no board collected yet"};
    if (!key) {
        if (boards.size() == 1) return boards.front();
        std::string message = database.Path() + ": holds " + std::to_string(boards.size()) +
                              " boards; choose one with --board KEY:";
        for (const HistoryBoard& board : boards) message += "\n  " + board.key + "  " + PcTextToUtf8(board.name);
        throw HistoryFailure{kHistoryEmptyExitCode, message};
    }
    for (const HistoryBoard& board : boards) {
        if (board.key == *key) return board;
    }
    // Needs at least one entry in `found`; both callers see to that. The pointers lead into
    // `boards`, which stays unchanged until the return, and the board is handed back as a copy.
    const auto oneOf = [&](const std::vector<const HistoryBoard*>& found, const std::string& what) {
        if (found.size() == 1) return *found.front();
        std::string message = "several boards are " + what + "; give one by its key:";
        for (const HistoryBoard* board : found) message += "\n  " + board->key + "  " + PcTextToUtf8(board->name);
        throw HistoryFailure{kHistoryEmptyExitCode, message};
    };
    // Its DUVO.DAT or the folder holding it, found as collect finds names.
    std::vector<const HistoryBoard*> found;
    // The keys are tried in the order BoardKeysOf gives them, so for a folder its own DUVO.DAT
    // comes before a table that its configuration names.
    for (const std::string& path : BoardKeysOf(*key)) {
        for (const HistoryBoard& board : boards) {
            if (board.key == path) return board;
        }
    }
    // A board no longer where it was collected: its old name, in any case
    // of the DOS names.
    for (const std::string& path : BoardKeysOf(*key)) {
        for (const HistoryBoard& board : boards) {
            // Two keys can match the same board, for instance when they differ only in case.
            // Without the search it would be listed twice, and one board would be refused as
            // several.
            if (SameDosName(board.key, path) && std::find(found.begin(), found.end(), &board) == found.end())
                found.push_back(&board);
        }
    }
    if (!found.empty()) return oneOf(found, "at " + QuoteForMessage(*key));
    for (const HistoryBoard& board : boards) {
        // The stored name is PC text and the argument comes as typed, so the name is converted
        // before comparing. Unlike the path step, this one minds case.
        if (PcTextToUtf8(board.name) == *key) found.push_back(&board);
    }
    if (found.empty()) {
        throw HistoryFailure{kHistoryEmptyExitCode, "no board " + QuoteForMessage(*key) +
                                                        " in the history (duvostat history --boards lists them)"};
    }
    return oneOf(found, "named " + QuoteForMessage(*key));
}

// realpath fails when the file does not exist. The path is then made absolute and tidied as text
// alone: /a/b/../DUVO.DAT becomes /a/DUVO.DAT, with no link followed.
std::string BoardKeyOf(const std::string& dosName) {
    const std::string path = ResolveDosPath(dosName);
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    return std::filesystem::absolute(path).lexically_normal().string();
}

// The result is never empty, and its first entry is the preferred one, the only one MoveBoard
// uses. An existing file gives just its own key. The checks take an error_code, so a path that
// cannot be examined does not throw here.
std::vector<std::string> BoardKeysOf(const std::string& name) {
    std::vector<std::string> keys = {BoardKeyOf(name)};
    std::error_code error;
    if (std::filesystem::is_directory(keys.front(), error)) {
        // A copy, because the next statement replaces the element it comes from, and the folder is
        // needed again after that.
        const std::string folder = keys.front();
        keys = {BoardKeyOf(folder + "/DUVO.DAT")};
        // The folder collect is given: the table its DuvoRead.Cfg names.
        try {
            // BoardKeyOf runs while `visit` is still in scope, as a relative file name is resolved
            // against the current directory. When no board loads, the folder's DUVO.DAT stays the
            // only key. The added key may equal the first, which does ChooseBoard no harm.
            const FolderVisit visit(folder);
            const auto loaded = LoadBoard(std::nullopt);
            if (const auto* board = std::get_if<LoadedBoard>(&loaded)) keys.push_back(BoardKeyOf(board->fileName));
        } catch (const Failure&) {
            // A folder that cannot be entered names no table of its own.
        }
    } else if (!std::filesystem::exists(keys.front(), error)) {
        keys.push_back(BoardKeyOf(name + "/DUVO.DAT"));
    }
    return keys;
}

bool SameDosName(std::string_view a, std::string_view b) {
    // The sizes are compared first, since std::equal with one iterator into `b` would otherwise
    // run past its end. Only A to Z are folded, whatever the locale; other bytes must match
    // exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The board is chosen and the new key checked inside the transaction, so nothing can take the key
// between the check and the UPDATE. Both checks come before the UPDATE.
std::string MoveBoard(HistoryDatabase& database, const std::string& from, const std::string& to) {
    database.BeginWriting();
    const HistoryBoard board = ChooseBoard(database, from);
    std::vector<std::string> keys = BoardKeysOf(to);
    std::error_code error;
    // Only the first key counts here. For a path where nothing exists that is the path itself, so
    // the move is refused.
    if (!std::filesystem::is_regular_file(keys.front(), error)) {
        throw Failure{to + ": no DUVO.DAT there; move the board first, then its history"};
    }
    const std::string& key = keys.front();
    for (const HistoryBoard& other : ListBoards(database)) {
        if (other.key != key) continue;
        if (other.id == board.id) throw Failure{board.key + " is already the board's key; nothing to move"};
        throw Failure{key + " already has a history, " + PcTextToUtf8(other.name) + "'s, of " +
                      std::to_string(CountDays(database, other, {})) + " days; nothing was moved"};
    }
    HistoryStatement move(database, "UPDATE board SET key = ?2 WHERE id = ?1");
    move.Bind(1, board.id).BindText(2, key).Step();
    database.Commit();
    // CountDays looks only at the id, so the other fields may stay empty. `board` was read before
    // the UPDATE and still has the old key.
    return board.key + " -> " + key + ": " + DayCount(CountDays(database, {board.id, key, "", ""}, {}));
}

namespace {

// The days of a board that a filter takes. The calendar day is the one the
// stored record's date text gives (record_date, history_database.h),
// whatever the calendar_date column says, so a hand-edited row cannot put
// a day out of order without being seen. A record that is not 45 bytes is
// taken by every filter, so that it is seen and refused.
constexpr const char* kTakenDays =
    " FROM day WHERE day.board = ?1 AND (length(day.record) != 45 OR ((?2 = 0 OR record_date(day.record) IS NOT NULL)"
    " AND (?3 IS NULL OR record_date(day.record) >= ?3) AND (?4 IS NULL OR record_date(day.record) <= ?4)))";

// The numbers are those of the parameters in kTakenDays, ?1 to ?4, and must change together with
// them. An end bound as NULL is open. Bounds go in as ISO text, which sorts as the days do:
// 1994-02-28 comes before 1994-03-01.
void BindFilter(HistoryStatement& statement, const HistoryBoard& board, const DayFilter& filter) {
    statement.Bind(1, board.id).Bind(2, filter.datedOnly ? 1 : 0);
    for (const auto& [index, date] : {std::pair{3, filter.from}, std::pair{4, filter.to}}) {
        if (date) {
            statement.BindText(index, IsoDateText(*date));
        } else {
            statement.BindNull(index);
        }
    }
}

}  // namespace

namespace {

// The time of each collect a listing names, asked once: a day's rows name
// a few collects, most of them the same as the day's before.
class CollectTimes {
public:
    explicit CollectTimes(HistoryDatabase& database)
        : select_(database, "SELECT collected_at FROM collection WHERE id = ?1") {}
    // A new entry starts as an empty string, and stays so, without being asked for again, when no
    // collect has that id. The reference remains good as the map grows, since unordered_map does
    // not move its elements.
    const std::string& Of(std::int64_t collection) {
        const auto [found, inserted] = times_.try_emplace(collection);
        if (inserted) {
            select_.Bind(1, collection);
            if (select_.Step()) found->second = select_.Text(0);
            select_.Reset();
        }
        return found->second;
    }

private:
    HistoryStatement select_;
    std::unordered_map<std::int64_t, std::string> times_;
};

// Gives `visit` the rows of a select of date_text, record and stored_by.
void VisitRows(HistoryStatement& select, CollectTimes& times, const std::function<void(const HistoryDay&)>& visit) {
    // One HistoryDay is filled again for each row, so a visitor must copy whatever it wants to
    // keep. The memcpy relies on each record having its full length, which ForEachDay checks
    // before calling.
    HistoryDay day;
    while (select.Step()) {
        day.dateText = select.Bytes(0);
        std::memcpy(&day.record, select.Bytes(1).data(), sizeof day.record);
        day.date = ParseBoardDate(day.record.Date());
        day.storedAt = times.Of(select.Integer(2));
        visit(day);
    }
}

}  // namespace

void ForEachDay(HistoryDatabase& database, const HistoryBoard& board, const DayFilter& filter,
                const std::function<void(const HistoryDay&)>& visit) {
    // A damaged day is refused before the first is given, so that a listing
    // never stops halfway. The same pass sees whether every calendar_date
    // is its record's day, as collect stores it; then the days come in
    // order along the index on it, with nothing to sort.
    HistoryStatement check(database,
                           "SELECT count(*) FILTER (WHERE length(record) != 45), "
                           "count(*) FILTER (WHERE calendar_date IS NOT record_date(record)) FROM day WHERE board = ?1");
    // IS NOT finds two NULLs equal, so a day with no calendar day and an empty column counts as
    // right. The aggregate gives one row even for a board without days, with both counts 0.
    check.Bind(1, board.id).Step();
    if (check.Integer(0) != 0) {
        throw HistoryFailure{kHistoryDamagedExitCode,
                             database.Path() + ": a day that is not 45 bytes: the database is damaged"};
    }
    CollectTimes times(database);
    if (check.Integer(1) == 0) {
        // A condition is added only for an end that is given, which leaves SQLite a plain range on
        // the column. The parameters are numbered, so with `to` alone ?3 is used and bound without
        // ?2.
        std::string dated =
            "SELECT date_text, record, stored_by FROM day WHERE board = ?1 AND calendar_date IS NOT NULL";
        if (filter.from) dated += " AND calendar_date >= ?2";
        if (filter.to) dated += " AND calendar_date <= ?3";
        HistoryStatement select(database, (dated + " ORDER BY calendar_date").c_str());
        select.Bind(1, board.id);
        if (filter.from) select.BindText(2, IsoDateText(*filter.from));
        if (filter.to) select.BindText(3, IsoDateText(*filter.to));
        VisitRows(select, times, visit);
        if (filter.datedOnly) return;
        HistoryStatement undated(database, "SELECT date_text, record, stored_by FROM day "
                                           "WHERE board = ?1 AND calendar_date IS NULL ORDER BY date_text");
        undated.Bind(1, board.id);
        VisitRows(undated, times, visit);
        return;
    }
    // A calendar_date edited by hand: the record's own day orders them.
    const std::string sql = "SELECT day.date_text, day.record, day.stored_by" + std::string(kTakenDays) +
                            " ORDER BY record_date(day.record) IS NULL, record_date(day.record), day.date_text";
    // "IS NULL" is 0 for a dated day and 1 for the others, which puts those last. The date text
    // settles the order of texts that give the same day. No short record can come through here, as
    // the check above has refused them.
    HistoryStatement select(database, sql.c_str());
    BindFilter(select, board, filter);
    VisitRows(select, times, visit);
}

// Counts in SQL without reading the days out, and does not throw for a damaged record but counts
// it. The default filter `{}` counts every day of the board.
std::int64_t CountDays(HistoryDatabase& database, const HistoryBoard& board, const DayFilter& filter) {
    HistoryStatement count(database, ("SELECT count(*)" + std::string(kTakenDays)).c_str());
    BindFilter(count, board, filter);
    count.Step();
    return count.Integer(0);
}

std::optional<CalendarDate> LatestDate(HistoryDatabase& database, const HistoryBoard& board) {
    // Works from the records and not from the calendar_date column, so a hand-edited column cannot
    // change the answer. The largest ISO text is the latest day.
    HistoryStatement latest(database, "SELECT max(record_date(record)) FROM day WHERE board = ?1");
    latest.Bind(1, board.id).Step();
    return latest.IsNull(0) ? std::nullopt : ParseIsoDate(latest.Text(0));
}

std::optional<DaySpan> DatedSpan(HistoryDatabase& database, const HistoryBoard& board) {
    HistoryStatement span(database, "SELECT min(record_date(record)), max(record_date(record)) FROM day WHERE board = ?1");
    span.Bind(1, board.id).Step();
    // min and max are NULL together, when no day has a date, so one test covers both reads below.
    if (span.IsNull(0)) return std::nullopt;
    return DaySpan{*ParseIsoDate(span.Text(0)), *ParseIsoDate(span.Text(1))};
}

void ForEachGap(HistoryDatabase& database, const HistoryBoard& board, const DayFilter& filter,
                const std::function<void(const DayGap&)>& visit) {
    // Found over all the board's days, then cut to the range: a range that
    // starts inside a gap still shows that part of it.
    const long from = filter.from ? DayNumber(*filter.from) : LONG_MIN;
    const long to = filter.to ? DayNumber(*filter.to) : LONG_MAX;
    std::optional<long> previous;
    // Asks for dated days only, which is what lets the visitor read day.date without a test. The
    // caller's own datedOnly is not looked at.
    ForEachDay(database, board, {true, std::nullopt, std::nullopt}, [&](const HistoryDay& day) {
        const long number = DayNumber(*day.date);
        // With days 10 and 15 held the gap is 11 to 14. A `from` of 13 cuts it to 13 to 14, and a
        // `from` of 15 leaves first after last, so nothing is given. Two texts for one calendar
        // day differ by 0 and make no gap.
        if (previous && number - *previous > 1) {
            const long first = std::max(*previous + 1, from);
            const long last = std::min(number - 1, to);
            if (first <= last) visit({DateOfDayNumber(first), DateOfDayNumber(last)});
        }
        previous = number;
    });
}

std::vector<HistoryDay> ReadDays(HistoryDatabase& database, const HistoryBoard& board) {
    std::vector<HistoryDay> days;
    // push_back copies the day, as it must, since ForEachDay fills the same object again for the
    // next row. The whole history is then in memory at once.
    ForEachDay(database, board, {}, [&](const HistoryDay& day) { days.push_back(day); });
    return days;
}

std::string DayCount(std::int64_t days) { return std::to_string(days) + (days == 1 ? " day" : " days"); }

// The text is 20 characters long, such as 1994-03-01T12:00:00Z, and fits the buffer with its
// ending null.
std::string UtcTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace duvo::stat
