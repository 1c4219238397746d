// Any 1125 bytes as DUVO.DAT and any bytes after them as the board's name,
// sysop and day count, collected into a fresh history database.
//
// The collect either stores the board or, for a board the viewer stops on
// (a day count that is not a number), stores nothing and gives the viewer's
// error number. Stored, the history reads back every non-empty day of the
// configured ones under its date text, the later of two days with the same
// text winning, each the exact 45 bytes; and the readers (the listing,
// each sheet format, the web page) take what was stored. A second collect of
// the same file changes nothing: the history then reads back the very same
// days, each still stored by the first collect.
//
// The costly checks run on a share of the inputs, chosen by a hash of the
// input's bytes so that a finding replays: the readers, pure functions of
// the board and its days that cost half of an input (about 2 ms under the
// sanitizers), on one input in 8; the second collect and its read back
// (another 1.2 ms) on one in 4. Where the readers run, they run on the first
// read back only: the second gives the same days, which the comparison shows.
//
// Speed: the database and its journal are kept in memory (see MemoryFiles),
// and SQLite's own blocks come from the C library's allocator with poisoned
// guards (see SqliteMemory), as SQLite makes thousands of them for every
// collect, and the sanitizer's allocator, with its stack trace for each, cost
// more than all the rest.

#include <fcntl.h>
#include <sanitizer/asan_interface.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/day_record.h"
#include "core/reader_config.h"
#include "fuzz/fuzz_folder.h"
#include "fuzz/fuzz_script.h"
#include "programs/duvostat/commands.h"
#include "programs/duvostat/history/history_database.h"
#include "programs/duvostat/history/history_store.h"
#include "programs/duvostat/history/history_text.h"
#include "programs/duvostat/report/site_pages.h"
#include "programs/duvostat/sheet/day_findings.h"
#include "programs/duvostat/sheet/sheet_format.h"

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void __libc_free(void* block);

namespace duvo::fuzz {
namespace {

namespace fs = std::filesystem;

// SQLite's blocks, from the C library's allocator, which the sanitizer does
// not replace: each has a poisoned guard before and after it and is poisoned
// again when freed, so the program reading past a value SQLite hands it, or
// one SQLite has freed, is still caught. (SQLite itself is not instrumented:
// the guards are all the sanitizer's own allocator gave it too.)
class SqliteMemory {
public:
    static void Install() {
        static const sqlite3_mem_methods kMethods = {Malloc, Free, Realloc, Size, RoundUp, Init, Shutdown, nullptr};
        Require(sqlite3_config(SQLITE_CONFIG_MALLOC, &kMethods) == SQLITE_OK, "SQLite's allocator");
        Require(sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK, "SQLite's memory statistics");
    }

private:
    static constexpr std::size_t kGuard = 16;
    // Blocks this large come from mmap and go back to the system when
    // freed: they are not left poisoned for whoever maps the pages next.
    static constexpr std::size_t kMapped = 64 * 1024;

    // The block's size is kept in its first guard, read and written past the
    // poison; the guard after it starts at the byte after the last one
    // asked for.
    __attribute__((no_sanitize("address"))) static void KeepSize(char* block, std::size_t size) {
        std::memcpy(block, &size, sizeof size);
    }
    __attribute__((no_sanitize("address"))) static std::size_t KeptSize(const char* block) {
        std::size_t size = 0;
        std::memcpy(&size, block, sizeof size);
        return size;
    }
    static std::size_t Whole(std::size_t asked) { return kGuard + static_cast<std::size_t>(RoundUp(static_cast<int>(asked))) + kGuard; }

    static void* Malloc(int size) {
        const std::size_t asked = static_cast<std::size_t>(size);
        char* block = static_cast<char*>(__libc_malloc(Whole(asked)));
        if (block == nullptr) return nullptr;
        ASAN_POISON_MEMORY_REGION(block, Whole(asked));
        ASAN_UNPOISON_MEMORY_REGION(block + kGuard, asked);
        KeepSize(block, asked);
        return block + kGuard;
    }
    static void Free(void* pointer) {
        if (pointer == nullptr) return;
        char* block = static_cast<char*>(pointer) - kGuard;
        const std::size_t whole = Whole(KeptSize(block));
        if (whole < kMapped) {
            ASAN_POISON_MEMORY_REGION(block, whole);
        } else {
            ASAN_UNPOISON_MEMORY_REGION(block, whole);
        }
        __libc_free(block);
    }
    static void* Realloc(void* pointer, int size) {
        void* moved = Malloc(size);
        if (moved == nullptr) return nullptr;
        std::memcpy(moved, pointer, std::min(static_cast<std::size_t>(Size(pointer)), static_cast<std::size_t>(size)));
        Free(pointer);
        return moved;
    }
    static int Size(void* pointer) {
        return pointer == nullptr ? 0 : static_cast<int>(KeptSize(static_cast<const char*>(pointer) - kGuard));
    }
    static int RoundUp(int size) { return (size + 7) & ~7; }
    static int Init(void*) { return SQLITE_OK; }
    static void Shutdown(void*) {}
};

// The history database lives in this process's memory: a file system of
// SQLite's own files (the database and its journal), registered as the
// default one, so a collect opens, journals and syncs exactly as on a disk
// and no byte reaches one. Only one connection is ever open at a time here,
// so a lock always succeeds. An empty file stands in on disk for the
// database, so the program's own checks of its path (that it exists and is
// a regular file) see what they would see beside a real one.
class MemoryFiles {
public:
    static MemoryFiles& Instance() {
        static MemoryFiles files;
        return files;
    }

    void Clear() {
        files_.clear();
        databaseOpens_ = 0;
    }
    int DatabaseOpens() const { return databaseOpens_; }
    bool Holds(const std::string& name) const { return files_.count(name) != 0; }

private:
    struct File {
        sqlite3_file base;
        std::string* bytes;
        std::string name;
        bool deleteOnClose;
    };

    MemoryFiles() {
        sqlite3_vfs* disk = sqlite3_vfs_find(nullptr);
        Require(disk != nullptr, "SQLite's own file system");
        vfs_ = *disk;
        vfs_.iVersion = 2;
        vfs_.szOsFile = sizeof(File);
        vfs_.zName = "duvo-fuzz-memory";
        vfs_.pAppData = this;
        vfs_.xOpen = Open;
        vfs_.xDelete = Delete;
        vfs_.xAccess = Access;
        vfs_.xFullPathname = FullPathname;
        vfs_.xSetSystemCall = nullptr;
        vfs_.xGetSystemCall = nullptr;
        vfs_.xNextSystemCall = nullptr;
        Require(sqlite3_vfs_register(&vfs_, 1) == SQLITE_OK, "register the memory file system");
    }

    static MemoryFiles& Of(sqlite3_vfs* vfs) { return *static_cast<MemoryFiles*>(vfs->pAppData); }
    static File& Of(sqlite3_file* file) { return *reinterpret_cast<File*>(file); }

    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* out, int flags, int* outFlags) {
        MemoryFiles& self = Of(vfs);
        File& file = Of(out);
        file.base.pMethods = nullptr;
        const bool anonymous = name == nullptr;
        const std::string key = anonymous ? "temp-" + std::to_string(++self.anonymous_) : std::string(name);
        auto found = self.files_.find(key);
        if (found == self.files_.end()) {
            if ((flags & SQLITE_OPEN_CREATE) == 0) return SQLITE_CANTOPEN;
            found = self.files_.emplace(key, std::string()).first;
        }
        if ((flags & SQLITE_OPEN_MAIN_DB) != 0) ++self.databaseOpens_;
        new (&file.name) std::string(key);
        file.bytes = &found->second;
        file.deleteOnClose = anonymous || (flags & SQLITE_OPEN_DELETEONCLOSE) != 0;
        file.base.pMethods = &kMethods;
        if (outFlags != nullptr) *outFlags = flags;
        return SQLITE_OK;
    }
    static int Delete(sqlite3_vfs* vfs, const char* name, int) {
        return Of(vfs).files_.erase(name) != 0 ? SQLITE_OK : SQLITE_IOERR_DELETE_NOENT;
    }
    static int Access(sqlite3_vfs* vfs, const char* name, int, int* result) {
        *result = Of(vfs).Holds(name) ? 1 : 0;
        return SQLITE_OK;
    }
    static int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
        sqlite3_snprintf(size, out, "%s", name);
        return SQLITE_OK;
    }

    static int Close(sqlite3_file* handle) {
        File& file = Of(handle);
        if (file.deleteOnClose) Instance().files_.erase(file.name);
        file.name.~basic_string();
        return SQLITE_OK;
    }
    static int Read(sqlite3_file* handle, void* out, int amount, sqlite3_int64 offset) {
        const std::string& bytes = *Of(handle).bytes;
        const std::size_t start = std::min(static_cast<std::size_t>(offset), bytes.size());
        const std::size_t got = std::min(static_cast<std::size_t>(amount), bytes.size() - start);
        std::memcpy(out, bytes.data() + start, got);
        if (got == static_cast<std::size_t>(amount)) return SQLITE_OK;
        std::memset(static_cast<char*>(out) + got, 0, amount - got);
        return SQLITE_IOERR_SHORT_READ;
    }
    static int Write(sqlite3_file* handle, const void* in, int amount, sqlite3_int64 offset) {
        std::string& bytes = *Of(handle).bytes;
        const std::size_t end = static_cast<std::size_t>(offset) + amount;
        if (bytes.size() < end) bytes.resize(end);
        std::memcpy(bytes.data() + offset, in, amount);
        return SQLITE_OK;
    }
    static int Truncate(sqlite3_file* handle, sqlite3_int64 size) {
        std::string& bytes = *Of(handle).bytes;
        if (static_cast<std::size_t>(size) < bytes.size()) bytes.resize(size);
        return SQLITE_OK;
    }
    static int Sync(sqlite3_file*, int) { return SQLITE_OK; }
    static int FileSize(sqlite3_file* handle, sqlite3_int64* size) {
        *size = static_cast<sqlite3_int64>(Of(handle).bytes->size());
        return SQLITE_OK;
    }
    static int Lock(sqlite3_file*, int) { return SQLITE_OK; }
    static int CheckReservedLock(sqlite3_file*, int* held) {
        *held = 0;
        return SQLITE_OK;
    }
    static int FileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
    static int SectorSize(sqlite3_file*) { return 4096; }
    static int DeviceCharacteristics(sqlite3_file*) { return SQLITE_IOCAP_POWERSAFE_OVERWRITE; }

    static constexpr sqlite3_io_methods kMethods = {
        1, Close, Read, Write, Truncate, Sync, FileSize, Lock, Lock, CheckReservedLock, FileControl,
        SectorSize, DeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };

    sqlite3_vfs vfs_{};
    std::map<std::string, std::string> files_;
    int databaseOpens_ = 0;
    int anonymous_ = 0;
};

// The configuration's text lines cannot hold a line end or a Ctrl-Z.
std::string Line(std::string_view bytes) {
    std::string line;
    for (const char c : bytes) {
        if (c != '\r' && c != '\n' && c != '\x1a') line += c;
    }
    return line;
}

int Collect(const std::string& database, const fs::path& folder) {
    const std::string folderText = folder.string();
    const std::string_view arguments[] = {"--db", database, "--quiet", folderText};
    return stat::RunCollect(arguments);
}

// What the history must hold: the non-empty configured days by date text.
using ExpectedDays = std::map<std::string, DayRecord>;

ExpectedDays DaysOf(const DayTable& table, int dayCount) {
    ExpectedDays expected;
    for (int day = 1; day <= std::max(dayCount, 1); ++day) {
        const DayRecord& record = table.Day(day);
        if (stat::IsEmptyDay(record)) continue;
        expected.insert_or_assign(std::string(record.Date()), record);
    }
    return expected;
}

struct ReadBack {
    stat::HistoryBoard board;
    std::vector<stat::HistoryDay> days;
};

ReadBack ReadHistory(const std::string& database, const ExpectedDays& expected) {
    stat::HistoryDatabase history(database, stat::HistoryAccess::Read, 0);
    ReadBack read{stat::ChooseBoard(history, std::nullopt), {}};
    read.days = stat::ReadDays(history, read.board);
    Require(read.days.size() == expected.size(), "the history holds another number of days");
    for (const stat::HistoryDay& day : read.days) {
        const auto found = expected.find(day.dateText);
        Require(found != expected.end(), "a day the file did not hold");
        Require(std::memcmp(&found->second, &day.record, sizeof day.record) == 0, "a day's bytes changed");
    }
    for (std::size_t i = 1; i < read.days.size(); ++i) {
        Require(!read.days[i].date || (read.days[i - 1].date && *read.days[i - 1].date < *read.days[i].date),
                "days out of calendar order");
    }
    return read;
}

void RunReaders(const ReadBack& read) {
    std::vector<DayRecord> records;
    for (const stat::HistoryDay& day : read.days) records.push_back(day.record);
    stat::HistoryText(read.board, read.days);
    for (const auto format : {stat::SheetFormat::Csv, stat::SheetFormat::Tsv, stat::SheetFormat::Json}) {
        stat::WriteSheet(records, format);
    }
    if (read.days.empty()) return;
    // The pages, pictures and feed are markup; the data files (JSON, CSV)
    // hold the board's texts as they are, for other programs to read.
    stat::BuildSite({read.board, read.days, "2026-01-01T00:00:00Z", false}, [](const stat::SiteFile& file) {
        const std::string_view name = file.name;
        const bool markup = name.ends_with(".html") || name.ends_with(".svg") || name.ends_with(".xml");
        Require(!markup || file.bytes.find("<script") == std::string::npos, "board text became markup");
    });
}

bool SameHistory(const ReadBack& a, const ReadBack& b) {
    if (a.board.id != b.board.id || a.board.key != b.board.key || a.board.name != b.board.name ||
        a.board.sysop != b.board.sysop || a.days.size() != b.days.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.days.size(); ++i) {
        const stat::HistoryDay& x = a.days[i];
        const stat::HistoryDay& y = b.days[i];
        if (x.dateText != y.dateText || x.date != y.date || x.storedAt != y.storedAt ||
            std::memcmp(&x.record, &y.record, sizeof x.record) != 0) {
            return false;
        }
    }
    return true;
}

constexpr std::uint32_t kReadersEvery = 8;
constexpr std::uint32_t kSecondCollectEvery = 4;

// FNV-1a: every byte of the input moves it.
std::uint32_t InputHash(std::string_view bytes) {
    std::uint32_t hash = 2166136261u;
    for (const char c : bytes) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    return hash;
}

// Made once: the folders, the stand-in for the database, SQLite's memory
// and file system.
struct Setup {
    fs::path folder = FuzzFolder() / "board";
    std::string database = (FuzzFolder() / "history.sqlite").string();
    Setup() {
        // The viewer's report for a board it stops on goes to standard output.
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        Require(null >= 0 && ::dup2(null, STDOUT_FILENO) >= 0, "standard output to /dev/null");
        ::close(null);
        fs::create_directories(folder / "DATA");
        WriteWholeFile(database, "");
        SqliteMemory::Install();
        MemoryFiles::Instance();
    }
};

}  // namespace
}  // namespace duvo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace duvo;
    using namespace duvo::fuzz;
    static const Setup setup;
    if (size < kDayTable_bytes) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view tail = bytes.substr(kDayTable_bytes);
    const std::size_t firstEnd = std::min(tail.find('\r'), tail.size());
    const std::size_t secondEnd = std::min(tail.find('\r', firstEnd + 1), tail.size());
    const std::string name = Line(tail.substr(0, firstEnd));
    const std::string sysop = Line(tail.substr(std::min(firstEnd + 1, tail.size()), secondEnd - std::min(firstEnd + 1, tail.size())));
    const std::string_view count = tail.substr(std::min(secondEnd + 1, tail.size()));

    const fs::path& folder = setup.folder;
    WriteWholeFile(folder / "DATA" / "DUVO.DAT", bytes.substr(0, kDayTable_bytes));
    WriteWholeFile(folder / "DuvoRead.Cfg", name + "\r\n" + sysop + "\r\nDATA\r\n" + std::string(count));
    MemoryFiles& files = MemoryFiles::Instance();
    files.Clear();

    const int exitCode = Collect(setup.database, folder);
    if (exitCode != 0) {
        Require(exitCode == 106, "a collect failed for another reason than the day count");
        Require(files.DatabaseOpens() == 0 && !files.Holds(setup.database), "a board the viewer stops on made a database");
        return 0;
    }
    DayTable table;
    std::memcpy(&table, bytes.data(), sizeof table);
    // The day count as the viewer reads it: the collect stored the days it
    // gives, so the history is checked against the same reader.
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    const ReaderConfig config = LoadConfiguration();
    fs::current_path(previous);
    const auto expected = DaysOf(table, config.dayCount);
    const ReadBack first = ReadHistory(setup.database, expected);
    const std::uint32_t share = InputHash(bytes);
    if (share % kReadersEvery == 0) RunReaders(first);
    if (share / kReadersEvery % kSecondCollectEvery != 0) return 0;

    Require(Collect(setup.database, folder) == 0, "the second collect failed");
    Require(SameHistory(first, ReadHistory(setup.database, expected)), "the second collect changed the history");
    return 0;
}
