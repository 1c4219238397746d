#include "programs/duvostat/history/history_store.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <unordered_map>

#include "programs/duvostat/failure.h"
#include "programs/duvostat/pc_text.h"

namespace duvo::stat {

namespace {

std::string_view RecordBytes(const DayRecord& record) {
    return {reinterpret_cast<const char*>(&record), sizeof record};
}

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
                          std::string_view collectedAt) {
    database.BeginWriting();
    const std::int64_t boardId = BoardId(database, board);

    HistoryStatement logCollect(database,
                                "INSERT INTO collection (board, collected_at, days_read, days_added, days_changed) "
                                "VALUES (?1, ?2, 0, 0, 0)");
    logCollect.Bind(1, boardId).BindText(2, collectedAt).Step();
    const std::int64_t collectionId = sqlite3_last_insert_rowid(database.Handle());

    HistoryStatement find(database, "SELECT record FROM day WHERE board = ?1 AND date_text = ?2");
    HistoryStatement store(database,
                           "INSERT INTO day (board, date_text, calendar_date, record, stored_by) "
                           "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (board, date_text) DO UPDATE SET "
                           "calendar_date = excluded.calendar_date, record = excluded.record, "
                           "stored_by = excluded.stored_by");
    CollectCounts counts;
    const std::vector<std::optional<std::size_t>> nextWithSameDate = NextWithSameDate(days);
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (const std::optional<std::size_t> later = nextWithSameDate[i]) {
            counts.sameDates.push_back({i, *later});
            continue;
        }
        const DayRecord& record = days[i];
        ++counts.read;
        const std::string_view dateText = record.Date();
        find.BindBlob(2, dateText).Bind(1, boardId);
        const bool held = find.Step();
        const bool same = held && find.Text(0) == RecordBytes(record);
        find.Reset();
        if (same) continue;
        ++(held ? counts.changed : counts.added);

        store.Bind(1, boardId).BindBlob(2, dateText);
        if (const auto date = ParseBoardDate(dateText)) {
            store.BindText(3, IsoDateText(*date));
        } else {
            store.BindNull(3);
        }
        store.BindBlob(4, RecordBytes(record)).Bind(5, collectionId).Step();
        store.Reset();
    }

    HistoryStatement count(database,
                           "UPDATE collection SET days_read = ?2, days_added = ?3, days_changed = ?4 WHERE id = ?1");
    count.Bind(1, collectionId).Bind(2, counts.read).Bind(3, counts.added).Bind(4, counts.changed).Step();
    database.Commit();
    return counts;
}

std::vector<HistoryBoard> ListBoards(HistoryDatabase& database) {
    std::vector<HistoryBoard> boards;
    HistoryStatement select(database, "SELECT id, key, name, sysop FROM board ORDER BY key");
    while (select.Step()) boards.push_back({select.Integer(0), select.Text(1), select.Text(2), select.Text(3)});
    return boards;
}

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
    const HistoryBoard* named = nullptr;
    for (const HistoryBoard& board : boards) {
        if (PcTextToUtf8(board.name) != *key) continue;
        if (named != nullptr) {
            throw HistoryFailure{kHistoryEmptyExitCode, "several boards are named " + QuoteForMessage(*key) +
                                                            "; give the key (duvostat history --boards lists them)"};
        }
        named = &board;
    }
    if (named == nullptr) {
        throw HistoryFailure{kHistoryEmptyExitCode, "no board " + QuoteForMessage(*key) +
                                                        " in the history (duvostat history --boards lists them)"};
    }
    return *named;
}

std::vector<HistoryDay> ReadDays(HistoryDatabase& database, const HistoryBoard& board) {
    std::vector<HistoryDay> days;
    HistoryStatement select(database,
                            "SELECT day.date_text, day.calendar_date, day.record, collection.collected_at "
                            "FROM day JOIN collection ON collection.id = day.stored_by WHERE day.board = ?1");
    select.Bind(1, board.id);
    while (select.Step()) {
        HistoryDay day;
        day.dateText = select.Text(0);
        const std::string record = select.Text(2);
        if (record.size() != sizeof day.record) {
            throw HistoryFailure{kHistoryDamagedExitCode, database.Path() + ": a day of " +
                                                              std::to_string(record.size()) +
                                                              " bytes, not 45: the database is damaged"};
        }
        std::memcpy(&day.record, record.data(), sizeof day.record);
        // The calendar day is the one the stored text gives, whatever the
        // column says, so a hand-edited row cannot put a day out of order
        // without being seen.
        day.date = ParseBoardDate(day.record.Date());
        day.storedAt = select.Text(3);
        days.push_back(std::move(day));
    }
    std::stable_sort(days.begin(), days.end(), [](const HistoryDay& a, const HistoryDay& b) {
        if (a.date.has_value() != b.date.has_value()) return a.date.has_value();
        return a.date && *a.date != *b.date ? *a.date < *b.date : a.dateText < b.dateText;
    });
    return days;
}

std::string UtcTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace duvo::stat
