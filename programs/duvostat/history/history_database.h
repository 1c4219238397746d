#pragma once

// The history database: an SQLite file that keeps every day a board's
// DUVO.DAT has held, long after the day has left the file's 25.
//
// Every statement is fixed text with its values bound, so nothing from a
// board, a command line or a database can change what SQL runs. Every
// failure is a HistoryFailure with one line for the sysop and an exit code
// of its own:
//
//   10  the database is locked by another program for longer than --wait
//   11  the file is not a DuvoRead history (another SQLite database, or not
//       one at all), or it is damaged
//   12  the history was written by a newer duvostat (its schema version is
//       above the one this program knows)
//   13  the database cannot be written: a read-only file or folder
//   14  the disk is full
//   15  any other failure of the database or its file (an I/O error)
//   16  there is nothing to read: no database yet, no such board, no days
//
// Each connection has one SQL function of ours, record_date(record): the
// ISO day of a stored record's date text (board_date.h), or NULL.
//
// A writer works in one transaction; when it fails, SQLite rolls it back,
// so the file is as it was before the command.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace duvo::stat {

inline constexpr int kHistoryLockedExitCode = 10;
inline constexpr int kHistoryDamagedExitCode = 11;
inline constexpr int kHistoryNewerExitCode = 12;
inline constexpr int kHistoryReadOnlyExitCode = 13;
inline constexpr int kHistoryDiskFullExitCode = 14;
inline constexpr int kHistoryFailedExitCode = 15;
inline constexpr int kHistoryEmptyExitCode = 16;

struct HistoryFailure {
    int exitCode = kHistoryFailedExitCode;
    std::string message;
};

// The schema this program writes, in PRAGMA user_version. It reads
// schema 1 as well, and a writer takes a history of schema 1 to 2.
inline constexpr int kHistorySchemaVersion = 2;
// PRAGMA application_id of a history: "DUVO".
inline constexpr std::int32_t kHistoryApplicationId = 0x4455564F;

enum class HistoryAccess { Read, Write };

// $XDG_DATA_HOME/duvoread/history.sqlite, or ~/.local/share/... when that is
// unset or not an absolute path; a Failure when neither can be found.
std::string DefaultHistoryPath();

class HistoryDatabase {
public:
    // Opens the history at `path`. Write creates the file (and its folder)
    // when missing; Read refuses a missing file with exit code 16. Either
    // way a file that is not a history, or is newer, is refused here,
    // before anything is read or written. Locks are waited for up to
    // `busyTimeout_ms`.
    HistoryDatabase(const std::string& path, HistoryAccess access, int busyTimeout_ms);
    ~HistoryDatabase();
    HistoryDatabase(const HistoryDatabase&) = delete;
    HistoryDatabase& operator=(const HistoryDatabase&) = delete;

    // For a writer: BEGIN IMMEDIATE, which takes the write lock at once (a
    // second collect waits here, not halfway through), then the schema is
    // made if the file is new and the file checked for damage: wholly, with
    // integrity_check, unless FILE-checked beside it shows the file as the
    // last writer left it; a whole check also sets back any calendar_date
    // that is not its record's day, so a writer may look days up by it.
    // Commit ends it and writes FILE-checked; a writer destroyed without
    // Commit rolls back.
    void BeginWriting();
    void Commit();

    // Runs fixed SQL with no values; a failure is thrown.
    void Execute(const char* sql);

    // The exit code and message for SQLite's result `code` here.
    [[noreturn]] void Fail(int code, std::string_view doing) const;

    sqlite3* Handle() const { return db_.get(); }
    // Whether the history keeps the boards' files (schema 2 on).
    bool HasBoardFiles() const { return schemaVersion_ >= 2; }
    const std::string& Path() const { return path_; }

private:
    void CheckKind(HistoryAccess access);
    void CheckWhole();
    // Beside the database: the fingerprint of the file as the last writer
    // that checked it left it (history_database.cpp).
    std::string FingerprintPath() const { return path_ + "-checked"; }
    void MakeSchema();

    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };

    std::string path_;
    // Closed even when the constructor refuses the file.
    std::unique_ptr<sqlite3, Closer> db_;
    bool inTransaction_ = false;
    std::int64_t schemaVersion_ = kHistorySchemaVersion;
};

// One prepared statement, its values bound by position from 1.
class HistoryStatement {
public:
    HistoryStatement(HistoryDatabase& database, const char* sql);
    ~HistoryStatement();
    HistoryStatement(const HistoryStatement&) = delete;
    HistoryStatement& operator=(const HistoryStatement&) = delete;

    HistoryStatement& Bind(int index, std::int64_t value);
    HistoryStatement& BindText(int index, std::string_view text);
    HistoryStatement& BindBlob(int index, std::string_view bytes);
    HistoryStatement& BindNull(int index);

    // True while there is a row; false when done. A failure is thrown.
    bool Step();
    void Reset();

    std::int64_t Integer(int column) const;
    bool IsNull(int column) const;
    std::string Text(int column) const;  // a text or a blob, as bytes
    // The same without a copy, valid until the next Step or Reset.
    std::string_view Bytes(int column) const;

private:
    HistoryDatabase& database_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace duvo::stat
