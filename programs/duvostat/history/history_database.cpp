#include "programs/duvostat/history/history_database.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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
    if (access == HistoryAccess::Write && sqlite3_db_readonly(Handle(), "main") == 1) {
        throw HistoryFailure{kHistoryReadOnlyExitCode, path_ + ": the database is read-only; nothing was stored"};
    }
    CheckKind();
}

HistoryDatabase::~HistoryDatabase() {
    if (inTransaction_) sqlite3_exec(Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void HistoryDatabase::CheckKind() {
    // One statement, so one read transaction: a collect that makes the
    // schema meanwhile is seen either wholly or not at all.
    HistoryStatement kind(*this,
                          "SELECT (SELECT user_version FROM pragma_user_version), "
                          "(SELECT application_id FROM pragma_application_id), (SELECT count(*) FROM sqlite_schema)");
    kind.Step();
    const std::int64_t version = kind.Integer(0);
    const std::int64_t application = kind.Integer(1);
    const std::int64_t objects = kind.Integer(2);
    if (objects == 0 && version == 0 && application == 0) return;  // new and empty
    if (application != kHistoryApplicationId) {
        throw HistoryFailure{kHistoryDamagedExitCode,
                             path_ + ": another program's SQLite database, not a DuvoRead history; left alone"};
    }
    if (version > kHistorySchemaVersion) {
        throw HistoryFailure{kHistoryNewerExitCode, path_ + ": written by a newer duvostat (schema " +
                                                        std::to_string(version) + ", this one knows " +
                                                        std::to_string(kHistorySchemaVersion) + "); left alone"};
    }
    if (version < kHistorySchemaVersion) {
        throw HistoryFailure{kHistoryDamagedExitCode, path_ + ": a history of unknown schema " +
                                                          std::to_string(version) + "; left alone"};
    }
}

void HistoryDatabase::MakeSchema() {
    Execute(kSchema);
    Execute("PRAGMA application_id = 1146443343");  // kHistoryApplicationId
    Execute("PRAGMA user_version = 1");             // kHistorySchemaVersion
}
static_assert(kHistoryApplicationId == 1146443343 && kHistorySchemaVersion == 1);

void HistoryDatabase::BeginWriting() {
    Execute("BEGIN IMMEDIATE");
    inTransaction_ = true;
    // Another collect may have made the schema while this one waited.
    if (PragmaNumber(*this, "SELECT count(*) FROM sqlite_schema") == 0) {
        MakeSchema();
    } else {
        CheckKind();
        HistoryStatement check(*this, "PRAGMA quick_check");
        while (check.Step()) {
            if (check.Text(0) != "ok") {
                throw HistoryFailure{kHistoryDamagedExitCode, path_ + ": the database is damaged; nothing was stored"};
            }
        }
    }
}

void HistoryDatabase::Commit() {
    Execute("COMMIT");
    inTransaction_ = false;
}

void HistoryDatabase::Execute(const char* sql) {
    const int result = sqlite3_exec(Handle(), sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) Fail(result, "write");
}

void HistoryDatabase::Fail(int code, std::string_view doing) const {
    const int systemError = db_ ? sqlite3_system_errno(Handle()) : 0;
    const std::string detail = systemError != 0 ? std::string(" (") + std::strerror(systemError) + ")" : "";
    const std::string nothing = inTransaction_ ? "; nothing was stored" : "";
    switch (code & 0xFF) {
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

std::string HistoryStatement::Text(int column) const {
    const void* bytes = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes == nullptr ? std::string() : std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

}  // namespace duvo::stat
