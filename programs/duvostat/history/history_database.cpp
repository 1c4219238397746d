#include "programs/duvostat/history/history_database.h"

#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/day_record.h"
#include "programs/duvostat/board_date.h"
#include "programs/duvostat/failure.h"

namespace duvo::stat {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSchema = R"sql(
CREATE TABLE board (
    id INTEGER PRIMARY KEY,
    key TEXT NOT NULL UNIQUE,
    name BLOB NOT NULL,
    sysop BLOB NOT NULL
) STRICT;
CREATE TABLE collection (
    id INTEGER PRIMARY KEY,
    board INTEGER NOT NULL REFERENCES board (id),
    collected_at TEXT NOT NULL,
    days_read INTEGER NOT NULL,
    days_added INTEGER NOT NULL,
    days_changed INTEGER NOT NULL
) STRICT;
CREATE TABLE day (
    board INTEGER NOT NULL REFERENCES board (id),
    date_text BLOB NOT NULL,
    calendar_date TEXT,
    record BLOB NOT NULL CHECK (length(record) = 45),
    stored_by INTEGER NOT NULL REFERENCES collection (id),
    PRIMARY KEY (board, date_text)
) STRICT, WITHOUT ROWID;
CREATE INDEX day_by_calendar_date ON day (board, calendar_date);
)sql";
// Schema 2 adds the board's two files as its latest collect read them,
// which the report's viewer page shows: one row a board. A history of
// schema 1 gets the table at its next collect.
constexpr const char* kBoardFileTable = R"sql(
CREATE TABLE board_file (
    board INTEGER PRIMARY KEY REFERENCES board (id),
    collection INTEGER NOT NULL REFERENCES collection (id),
    config BLOB NOT NULL,
    day_table BLOB NOT NULL CHECK (length(day_table) = 1125)
) STRICT;
)sql";
constexpr int kFirstSchemaVersion = 1;

// record_date(record): the ISO calendar day of a stored record's date
// text, or NULL when it has none or the blob is not a record.
void RecordDate(sqlite3_context* context, int, sqlite3_value** values) {
    const void* bytes = sqlite3_value_blob(values[0]);
    DayRecord record{};
    if (bytes == nullptr || sqlite3_value_bytes(values[0]) != static_cast<int>(sizeof record)) {
        sqlite3_result_null(context);
        return;
    }
    std::memcpy(&record, bytes, sizeof record);
    const std::optional<CalendarDate> date = ParseBoardDate(record.Date());
    if (!date) {
        sqlite3_result_null(context);
        return;
    }
    const std::string text = IsoDateText(*date);
    sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// What the database file is as this program last left it: which file, its
// size, and the times that any write changes. ctime cannot be set back by
// hand, so a file written since by anything else never matches.
std::string FileFingerprint(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "";
    return "duvostat checked " + std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + " " +
           std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec) + " " + std::to_string(info.st_ctim.tv_sec) + "." +
           std::to_string(info.st_ctim.tv_nsec) + "\n";
}

std::string RecordedFingerprint(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return "";
    char text[256];
    const ssize_t got = ::read(fd, text, sizeof text);
    ::close(fd);
    return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : "";
}

// Written whole under a temporary name and renamed over the old, so a
// reader sees the old fingerprint or the new. Losing it costs only one
// full check.
void RecordFingerprint(const std::string& path, const std::string& fingerprint) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return;
    const bool written = ::write(fd, fingerprint.data(), fingerprint.size()) == static_cast<ssize_t>(fingerprint.size());
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) ::unlink(temporary.c_str());
}

std::int64_t PragmaNumber(HistoryDatabase& database, const char* sql) {
    HistoryStatement statement(database, sql);
    return statement.Step() ? statement.Integer(0) : 0;
}

}  // namespace

std::string DefaultHistoryPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (dataHome != nullptr && dataHome[0] == '/') {
        base = dataHome;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        base = fs::path(home) / ".local" / "share";
    } else {
        throw Failure{"no history database named: give --db FILE (neither XDG_DATA_HOME nor HOME is set)", true};
    }
    return (base / "duvoread" / "history.sqlite").string();
}

HistoryDatabase::HistoryDatabase(const std::string& path, HistoryAccess access, int busyTimeout_ms) {
    // An absolute name can never be taken for one of SQLite's special
    // names (":memory:", a "file:" URI).
    std::error_code error;
    path_ = fs::absolute(path, error).string();
    if (error) throw HistoryFailure{kHistoryFailedExitCode, path + ": " + error.message()};

    struct stat info {};
    const bool exists = ::stat(path_.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) {
        // A folder on the way that may not be entered is no reason to say
        // there is no history.
        const int error = errno;
        const bool denied = error == EACCES || error == EPERM || error == EROFS;
        throw HistoryFailure{access == HistoryAccess::Write && denied ? kHistoryReadOnlyExitCode : kHistoryFailedExitCode,
                             path_ + ": cannot reach the database (" + std::strerror(error) + ")"};
    }
    if (!exists && access == HistoryAccess::Read) {
        throw HistoryFailure{kHistoryEmptyExitCode, path_ + ": no history yet; \"duvostat collect\" makes it"};
    }
    if (exists && !S_ISREG(info.st_mode)) {
        throw HistoryFailure{kHistoryDamagedExitCode, path_ + ": not a history database (not a regular file)"};
    }
    if (!exists) {
        // The folder is made when missing: ~/.local/share/duvoread on the
        // first collect, or the one --db names.
        const fs::path folder = fs::path(path_).parent_path();
        if (!fs::exists(folder, error)) {
            fs::create_directories(folder, error);
            if (error) throw HistoryFailure{kHistoryReadOnlyExitCode, folder.string() + ": " + error.message()};
        }
        // Asked here, since SQLite's own error for it is the ENOENT of its
        // read-only retry, which names no cause.
        if (::access(folder.c_str(), W_OK | X_OK) != 0) {
            throw HistoryFailure{kHistoryReadOnlyExitCode, folder.string() + ": cannot make the database there (" +
                                                               std::strerror(errno) + "); nothing was stored"};
        }
    }

    // A reader opens for writing too, never creating: a collect that was
    // killed leaves its journal behind, and only a connection that may
    // write can roll it back. Reading writes nothing else, and a file that
    // cannot be written is opened read-only by SQLite itself.
    const int flags = (access == HistoryAccess::Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                      : SQLITE_OPEN_READWRITE) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    sqlite3* opened = nullptr;
    const int result = sqlite3_open_v2(path_.c_str(), &opened, flags, nullptr);
    db_.reset(opened);
    if (result != SQLITE_OK) Fail(result, "open");
    sqlite3_busy_timeout(Handle(), busyTimeout_ms);
    sqlite3_extended_result_codes(Handle(), 1);
    // No statement of ours needs them, and a database from elsewhere must
    // not run code when it is opened.
    sqlite3_db_config(Handle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(Handle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // For our own statements only: DIRECTONLY keeps it out of any schema.
    sqlite3_create_function_v2(Handle(), "record_date", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                               nullptr, RecordDate, nullptr, nullptr, nullptr);
    if (access == HistoryAccess::Write && sqlite3_db_readonly(Handle(), "main") == 1) {
        throw HistoryFailure{kHistoryReadOnlyExitCode, path_ + ": the database is read-only; nothing was stored"};
    }
    CheckKind(access);
}

HistoryDatabase::~HistoryDatabase() {
    if (inTransaction_) sqlite3_exec(Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void HistoryDatabase::CheckKind(HistoryAccess access) {
    // One statement, so one read transaction: a collect that makes the
    // schema meanwhile is seen either wholly or not at all.
    sqlite3_stmt* raw = nullptr;
    int result = sqlite3_prepare_v2(Handle(),
                                    "SELECT (SELECT user_version FROM pragma_user_version), "
                                    "(SELECT application_id FROM pragma_application_id), "
                                    "(SELECT count(*) FROM sqlite_schema), "
                                    "(SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND "
                                    "name IN ('board', 'collection', 'day', 'board_file'))",
                                    -1, &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> kind(raw, sqlite3_finalize);
    if (result == SQLITE_OK) result = sqlite3_step(raw);
    if (result != SQLITE_ROW) {
        // The schema is read first, and a header that SQLite cannot read
        // (a file format it does not know) is its plain SQLITE_ERROR.
        if ((result & 0xFF) == SQLITE_ERROR) {
            throw HistoryFailure{kHistoryDamagedExitCode, path_ + ": not a history database (" +
                                                              sqlite3_errmsg(Handle()) + "); left alone"};
        }
        Fail(result, "read");
    }
    const std::int64_t version = sqlite3_column_int64(raw, 0);
    const std::int64_t application = sqlite3_column_int64(raw, 1);
    const std::int64_t objects = sqlite3_column_int64(raw, 2);
    const std::int64_t tables = sqlite3_column_int64(raw, 3);
    if (objects == 0 && version == 0 && application == 0) {
        // New and empty: a writer makes the schema, a reader has nothing to
        // read (an empty file, or a first collect not yet committed).
        if (access == HistoryAccess::Write) return;
        throw HistoryFailure{kHistoryEmptyExitCode, path_ + ": no history yet; \"duvostat collect\" makes it"};
    }
    if (application != kHistoryApplicationId) {
        throw HistoryFailure{kHistoryDamagedExitCode,
                             path_ + ": another program's SQLite database, not a DuvoRead history; left alone"};
    }
    if (version > kHistorySchemaVersion) {
        throw HistoryFailure{kHistoryNewerExitCode, path_ + ": written by a newer duvostat (schema " +
                                                        std::to_string(version) + ", this one knows " +
                                                        std::to_string(kHistorySchemaVersion) + "); left alone"};
    }
    if (version < kFirstSchemaVersion) {
        throw HistoryFailure{kHistoryDamagedExitCode, path_ + ": a history of unknown schema " +
                                                          std::to_string(version) + "; left alone"};
    }
    schemaVersion_ = version;
    if (tables != (version >= 2 ? 4 : 3)) {
        throw HistoryFailure{kHistoryDamagedExitCode,
                             path_ + ": a DuvoRead history with tables missing: the database is damaged; left alone"};
    }
}

void HistoryDatabase::MakeSchema() {
    Execute(kSchema);
    Execute(kBoardFileTable);
    Execute("PRAGMA application_id = 1146443343");  // kHistoryApplicationId
    Execute("PRAGMA user_version = 2");             // kHistorySchemaVersion
    schemaVersion_ = kHistorySchemaVersion;
}
static_assert(kHistoryApplicationId == 1146443343 && kHistorySchemaVersion == 2);

void HistoryDatabase::BeginWriting() {
    Execute("BEGIN IMMEDIATE");
    inTransaction_ = true;
    // Another collect may have made the schema while this one waited.
    if (PragmaNumber(*this, "SELECT count(*) FROM sqlite_schema") == 0) {
        MakeSchema();
    } else {
        CheckKind(HistoryAccess::Write);
        CheckWhole();
        if (schemaVersion_ < 2) {
            Execute(kBoardFileTable);
            Execute("PRAGMA user_version = 2");
            schemaVersion_ = 2;
        }
    }
}

void HistoryDatabase::CheckWhole() {
    // The full check reads every page and grows with the history; the
    // fingerprint says when the file is still as the last collect left it
    // and checked it, so only a file written by something else since (or
    // damaged on the disk) costs the full check.
    if (!FileFingerprint(path_).empty() && FileFingerprint(path_) == RecordedFingerprint(FingerprintPath())) return;
    // integrity_check, not quick_check: an index that has lost a row, or
    // one whose root page was swapped, passes the quick one, and writing
    // into it spreads the damage.
    {
        HistoryStatement check(*this, "PRAGMA integrity_check(1)");
        while (check.Step()) {
            if (check.Text(0) != "ok") {
                throw HistoryFailure{kHistoryDamagedExitCode, path_ + ": the database is damaged; nothing was stored"};
            }
        }
    }
    // calendar_date is the record's own day, kept beside it to be looked up
    // by; one edited since is set back, so that a file as a collect left it
    // can be trusted to have every one right.
    Execute("UPDATE day SET calendar_date = record_date(record) WHERE calendar_date IS NOT record_date(record)");
}

void HistoryDatabase::Commit() {
    Execute("COMMIT");
    inTransaction_ = false;
    RecordFingerprint(FingerprintPath(), FileFingerprint(path_));
}

void HistoryDatabase::Execute(const char* sql) {
    const int result = sqlite3_exec(Handle(), sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) Fail(result, "write");
}

void HistoryDatabase::Fail(int code, std::string_view doing) const {
    const int systemError = db_ ? sqlite3_system_errno(Handle()) : 0;
    const std::string detail = systemError != 0 ? std::string(" (") + std::strerror(systemError) + ")" : "";
    const std::string nothing = inTransaction_ ? "; nothing was stored" : "";
    // Past a file size limit a write fails with EFBIG, but SQLite keeps the
    // errno of its journal's file, not ours: the limit itself tells.
    rlimit fileSize{};
    const int primary = code & 0xFF;
    if ((primary == SQLITE_IOERR || primary == SQLITE_FULL) && ::getrlimit(RLIMIT_FSIZE, &fileSize) == 0 &&
        fileSize.rlim_cur != RLIM_INFINITY) {
        throw HistoryFailure{kHistoryFailedExitCode, path_ + ": cannot write: " + std::strerror(EFBIG) +
                                                         " (the file size limit, ulimit -f, is " +
                                                         std::to_string(fileSize.rlim_cur) + " bytes)" + nothing};
    }
    switch (primary) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw HistoryFailure{kHistoryLockedExitCode,
                                 path_ + ": locked by another program for longer than --wait" + nothing};
        case SQLITE_NOTADB:
            throw HistoryFailure{kHistoryDamagedExitCode, path_ + ": not an SQLite database; left alone"};
        case SQLITE_CORRUPT:
            throw HistoryFailure{kHistoryDamagedExitCode, path_ + ": the database is damaged" + nothing};
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            throw HistoryFailure{kHistoryReadOnlyExitCode, path_ + ": the database cannot be written" + detail + nothing};
        case SQLITE_CANTOPEN:
            throw HistoryFailure{systemError == EACCES || systemError == EROFS ? kHistoryReadOnlyExitCode
                                                                               : kHistoryFailedExitCode,
                                 path_ + ": cannot open the database" + detail};
        case SQLITE_FULL:
            throw HistoryFailure{kHistoryDiskFullExitCode, path_ + ": the disk is full" + nothing};
        default: break;
    }
    throw HistoryFailure{kHistoryFailedExitCode, path_ + ": cannot " + std::string(doing) + ": " +
                                                     sqlite3_errstr(code) + detail + nothing};
}

HistoryStatement::HistoryStatement(HistoryDatabase& database, const char* sql) : database_(database) {
    const int result = sqlite3_prepare_v2(database.Handle(), sql, -1, &statement_, nullptr);
    if (result != SQLITE_OK) database.Fail(result, "read");
}

HistoryStatement::~HistoryStatement() { sqlite3_finalize(statement_); }

HistoryStatement& HistoryStatement::Bind(int index, std::int64_t value) {
    if (const int result = sqlite3_bind_int64(statement_, index, value); result != SQLITE_OK) database_.Fail(result, "bind");
    return *this;
}

HistoryStatement& HistoryStatement::BindText(int index, std::string_view text) {
    const int result = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (result != SQLITE_OK) database_.Fail(result, "bind");
    return *this;
}

HistoryStatement& HistoryStatement::BindBlob(int index, std::string_view bytes) {
    // A zero-length blob needs a pointer that is not null, or SQLite stores NULL.
    static const char kNothing = 0;
    const int result = sqlite3_bind_blob64(statement_, index, bytes.empty() ? &kNothing : bytes.data(), bytes.size(),
                                           SQLITE_TRANSIENT);
    if (result != SQLITE_OK) database_.Fail(result, "bind");
    return *this;
}

HistoryStatement& HistoryStatement::BindNull(int index) {
    if (const int result = sqlite3_bind_null(statement_, index); result != SQLITE_OK) database_.Fail(result, "bind");
    return *this;
}

bool HistoryStatement::Step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    database_.Fail(result, "read");
}

void HistoryStatement::Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::int64_t HistoryStatement::Integer(int column) const { return sqlite3_column_int64(statement_, column); }

bool HistoryStatement::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::string HistoryStatement::Text(int column) const { return std::string(Bytes(column)); }

std::string_view HistoryStatement::Bytes(int column) const {
    const void* bytes = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes == nullptr ? std::string_view()
                            : std::string_view(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

}  // namespace duvo::stat
