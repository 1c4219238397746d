/*
 * Fills one folder with a set of files under an exclusive lock, changing each by a rename from a
 * hidden name. The constructor locks the folder, lists what it holds into a sorted table and
 * clears what stopped runs left; a foreign entry ends it with a Failure. Stage and Keep then mark
 * entries of that table, and Commit renames the staged files into place and removes the entries
 * left unmarked. The folder's files are reached through one directory descriptor, which also
 * carries the lock until the destructor closes it. If Commit was not completed, the destructor
 * takes the staged files away again.
 */
#include "programs/duvostat/report/site_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "programs/duvostat/failure.h"
#include "programs/duvostat/pc_text.h"

namespace duvo::stat {

namespace {

namespace fs = std::filesystem;

// StagingName and StagedFileOf must agree on this suffix and on the leading dot; otherwise Survey
// would refuse the folder for a file that a stopped report had staged in it.
constexpr std::string_view kStagingSuffix = ".new";
// Where reports of an earlier version were built: "DIR.tmp-XXXXXX" beside
// the folder.
constexpr std::string_view kOldStagingMark = ".tmp-";
// The length is matched exactly: beside a folder "stats" an old staging folder's name has 5 + 5 +
// 6 = 16 characters.
constexpr std::size_t kOldStagingRandom = 6;

// A bare "stats" has an empty parent path, which the file calls would reject, so it becomes the
// current directory; "/srv/stats" gives "/srv".
std::string ParentOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

std::string Shown(const std::string& path) { return TerminalSafe(path); }

// The name's file staged by us: ".NAME.new" for one of our names.
std::optional<std::string> StagedFileOf(std::string_view entry, SiteFolder::OwnName ownName) {
    // At least one character must be left between the dot and the suffix, so ".new" itself is not
    // a staged file.
    if (entry.size() <= 1 + kStagingSuffix.size() || entry.front() != '.' || !entry.ends_with(kStagingSuffix)) {
        return std::nullopt;
    }
    // ".index.html.new" has 15 characters; without the dot and the 4 of the suffix, the 10 of
    // "index.html" remain.
    const std::string_view name = entry.substr(1, entry.size() - 1 - kStagingSuffix.size());
    if (!ownName(name)) return std::nullopt;
    return std::string(name);
}

// Appends to `bytes` until the end of the file. After a false return `bytes` may hold a part of
// it, so callers must not use it then.
bool ReadWhole(int fd, std::string& bytes) {
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

// Whatever goes wrong here counts as "not the same", which costs no more than writing the file
// again. The size is compared first, so a file of another length is not read.
bool SameBytes(int folder, const std::string& name, std::string_view bytes) {
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat info {};
    std::string held;
    const bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                      static_cast<std::size_t>(info.st_size) == bytes.size() && ReadWhole(fd, held) && held == bytes;
    ::close(fd);
    return same;
}

// A write may take fewer bytes than it was given, so the part written is dropped from the front
// and the rest tried again. Zero bytes taken counts as a failure, or the loop could run for ever.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

// Meant to be compared as a whole: the nanoseconds are not padded, so 5 ns after second 100 reads
// "100.5".
std::string IdentityText(const struct stat& info) {
    return std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + ":" +
           std::to_string(info.st_ctim.tv_sec) + "." + std::to_string(info.st_ctim.tv_nsec);
}

// Flushes a directory's own entries. A failure is ignored, since the files themselves are already
// in place by then.
void SyncPath(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string SiteFolder::StagingName(std::string_view name) { return "." + std::string(name) + std::string(kStagingSuffix); }

// Trailing slashes go first, because "stats/" would have an empty file name and the wrong parent
// in the path functions used later; "/" alone is kept.
SiteFolder::SiteFolder(std::string folder, OwnName ownName, OwnName ownFolder)
    : folder_(std::move(folder)), ownName_(ownName), ownFolder_(ownFolder) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    Open();
    // A constructor that throws gets no destructor call, so the descriptor, and the lock with it,
    // must be given back here.
    try {
        Survey();
    } catch (...) {
        ::close(fd_);
        throw;
    }
    RemoveOldStagingFolders();
}

SiteFolder::~SiteFolder() {
    if (fd_ < 0) return;
    // When Commit stopped part-way, the names it had already renamed are simply not found here,
    // and that error is ignored.
    if (!committed_) {
        for (const std::string& name : staged_) ::unlinkat(fd_, StagingName(name).c_str(), 0);
    }
    ::close(fd_);  // gives back the lock
    // A folder this report made and could not fill goes too (rmdir takes
    // only an empty one).
    if (!committed_ && made_) ::rmdir(folder_.c_str());
}

// An empty name stands for the folder itself. A permission error or a read-only file system is
// reported for the folder, as it would stop the other files too.
void SiteFolder::FailAt(const std::string& name, int error) const {
    const std::string path = name.empty() ? folder_ : folder_ + "/" + name;
    if (error == EACCES || error == EPERM || error == EROFS) {
        throw Failure{Shown(folder_) + ": " + std::strerror(error) + " (no file can be written in this folder)"};
    }
    throw Failure{Shown(path) + ": " + std::strerror(error)};
}

void SiteFolder::Open() {
    // The first pass opens a folder that is there or makes a missing one; the second opens what
    // was made. A folder still missing on the second pass is an error.
    for (int attempt = 0; attempt < 2 && fd_ < 0; ++attempt) {
        fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0) break;
        const int error = errno;
        if (error == ENOTDIR) throw Failure{Shown(folder_) + " is there and is not a folder; it was left alone"};
        if (error != ENOENT || attempt > 0) throw Failure{Shown(folder_) + ": " + std::strerror(error)};
        // EEXIST is let through: something took the name since the open, and the second pass opens
        // it or reports what it is.
        if (::mkdir(folder_.c_str(), 0777) != 0 && errno != EEXIST) {
            const int made = errno;
            // These errors come from the folder around it, so the message names the parent.
            if (made == EACCES || made == EPERM || made == EROFS) {
                throw Failure{Shown(ParentOf(folder_)) + ": " + std::strerror(made) + " (the folder " +
                              QuoteForMessage(fs::path(folder_).filename().string()) + " cannot be made in it)"};
            }
            throw Failure{Shown(folder_) + ": " + std::strerror(made)};
        }
        made_ = true;
    }
    // Waits for as long as another process holds the lock; a signal may interrupt the wait, which
    // is then taken up again.
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            ::close(fd_);
            fd_ = -1;
            throw Failure{Shown(folder_) + ": " + std::strerror(error) + " (locking it)"};
        }
    }
}

void SiteFolder::Survey() {
    // closedir closes the descriptor it was given, so the listing gets a duplicate and fd_ keeps
    // the lock. The two share one read position, hence the rewind.
    const int listFd = ::dup(fd_);
    DIR* listing = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (listing == nullptr) {
        if (listFd >= 0) ::close(listFd);
        FailAt("", errno);
    }
    ::rewinddir(listing);
    // Gathered and removed later: an entry further on may still refuse the folder, and then
    // nothing in it may have been touched.
    std::vector<std::string> staleStaged;
    std::string refusal;
    // readdir returns null both at the end and on an error, and errno alone tells them apart, so
    // it is cleared before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Zeroed, so that an entry that cannot be examined has mode 0, is neither a file nor a
        // folder, and is refused under a name of ours.
        struct stat info {};
        const bool regular = ::fstatat(fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
        const std::string path = Shown(folder_ + "/" + name);
        // A folder of ours is checked but not put in existing_, so Commit does not try to remove
        // it.
        if (ownFolder_ != nullptr && ownFolder_(name)) {
            if (!S_ISDIR(info.st_mode)) {
                refusal = path + " is not a folder a report wrote (a file, a link or a device); it was left alone, "
                                 "and so was the report";
                break;
            }
        } else if (ownName_(name)) {
            if (!regular) {
                refusal = path + " is not a file a report wrote (a folder, a link or a device); it was left alone, "
                                 "and so was the report";
                break;
            }
            existing_.push_back({name, IdentityText(info)});
        } else if (StagedFileOf(name, ownName_)) {
            if (!regular) {
                refusal = path + " is not a file a report staged; it was left alone, and so was the report";
                break;
            }
            staleStaged.push_back(name);
        } else {
            refusal = Shown(folder_) + " holds " + QuoteForMessage(name) +
                      ", which a report does not write; it was left alone (give an empty or new folder)";
            break;
        }
        errno = 0;
    }
    const int listError = errno;
    ::closedir(listing);
    // Thrown after the listing is closed, which is why the loop notes the refusal and breaks.
    if (!refusal.empty()) throw Failure{refusal};
    if (listError != 0) FailAt("", listError);
    // Found searches by halves and needs this order.
    std::sort(existing_.begin(), existing_.end(), [](const Existing& a, const Existing& b) { return a.name < b.name; });
    // What a stopped report had staged is ours, and never shown to anyone.
    for (const std::string& name : staleStaged) {
        if (::unlinkat(fd_, name.c_str(), 0) != 0 && errno != ENOENT) FailAt(name, errno);
    }
}

// A folder "DIR.tmp-XXXXXX" beside DIR that holds nothing but our files is
// what an earlier version left when it was stopped; it goes. Anything else
// of that name, or one we may not remove, is left alone.
void SiteFolder::RemoveOldStagingFolders() {
    const fs::path target(folder_);
    const std::string prefix = target.filename().string() + std::string(kOldStagingMark);
    std::error_code error;
    for (const fs::directory_entry& sibling : fs::directory_iterator(ParentOf(folder_), error)) {
        const std::string name = sibling.path().filename().string();
        if (name.size() != prefix.size() + kOldStagingRandom || !name.starts_with(prefix)) continue;
        // is_directory follows a link, so links are ruled out by a test of their own.
        if (!sibling.is_directory(error) || sibling.is_symlink(error)) continue;
        std::vector<fs::path> files;
        bool ours = true;
        for (const fs::directory_entry& entry : fs::directory_iterator(sibling.path(), error)) {
            ours = ours && entry.is_regular_file(error) && !entry.is_symlink(error) &&
                   ownName_(entry.path().filename().string());
            files.push_back(entry.path());
        }
        // One entry that is not ours, or an error still set, leaves the folder with all its files.
        // An empty folder counts as ours.
        if (!ours || error) continue;
        // A folder can be removed when it is empty, so its files go first.
        for (const fs::path& file : files) fs::remove(file, error);
        fs::remove(sibling.path(), error);
    }
}

// The pointer stays good after Survey, because existing_ neither grows nor shrinks from then on.
SiteFolder::Existing* SiteFolder::Found(std::string_view name) {
    const auto held = std::lower_bound(existing_.begin(), existing_.end(), name,
                                       [](const Existing& e, std::string_view n) { return e.name < n; });
    return held != existing_.end() && held->name == name ? &*held : nullptr;
}

const SiteFolder::Existing* SiteFolder::Found(std::string_view name) const {
    return const_cast<SiteFolder*>(this)->Found(name);
}

// A file with the same bytes is not staged, so its inode and times, and so its identity, stay as
// they were.
void SiteFolder::Stage(std::string_view name, std::string_view bytes) {
    const std::string own(name);
    Existing* held = Found(own);
    if (held != nullptr && SameBytes(fd_, own, bytes)) {
        held->kept = true;
        return;
    }
    WriteStaged(own, bytes);
    // Noted after the write has succeeded; WriteStaged clears up its own file when it fails.
    staged_.push_back(own);
    // The removal in Commit goes by name, so without this mark it would delete the new file just
    // renamed over the old one.
    if (held != nullptr) held->kept = true;
}

bool SiteFolder::Keep(std::string_view name) {
    Existing* held = Found(name);
    if (held == nullptr) return false;
    held->kept = true;
    return true;
}

void SiteFolder::WriteStaged(const std::string& name, std::string_view bytes) {
    const std::string staging = StagingName(name);
    // O_EXCL makes a second Stage of the same name before Commit fail instead of writing over the
    // first.
    const int fd = ::openat(fd_, staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) FailAt(staging, errno);
    // The bytes must be on the disk before the rename, or a crash could leave the final name on an
    // empty or partial file.
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        // Saved at once, since the close and the unlink may change errno.
        const int error = errno;
        ::close(fd);
        ::unlinkat(fd_, staging.c_str(), 0);
        FailAt(staging, error);
    }
    // Some file systems report a failed write as late as the close.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlinkat(fd_, staging.c_str(), 0);
        FailAt(staging, error);
    }
}

// Stages, renames and flushes in one step, without touching existing_ or staged_.
void SiteFolder::Replace(std::string_view name, std::string_view bytes) {
    const std::string own(name);
    WriteStaged(own, bytes);
    if (::renameat(fd_, StagingName(own).c_str(), fd_, own.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(fd_, StagingName(own).c_str(), 0);
        FailAt(own, error);
    }
    if (::fsync(fd_) != 0) FailAt("", errno);
}

std::string SiteFolder::IdentityOf(std::string_view name) const {
    // Until Commit the answer comes from the survey, so a file staged over still gives its old
    // identity; afterwards the file is examined anew.
    if (!committed_) {
        const Existing* held = Found(name);
        return held != nullptr ? held->identity : std::string();
    }
    struct stat info {};
    if (::fstatat(fd_, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) return "";
    return IdentityText(info);
}

std::optional<std::string> SiteFolder::ReadFound(std::string_view name, std::size_t limit_bytes) const {
    // Restricted to names the survey found, so a file that appeared later is not read.
    if (Found(name) == nullptr) return std::nullopt;
    const int fd = ::openat(fd_, std::string(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::string bytes;
    const bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                      static_cast<std::size_t>(info.st_size) <= limit_bytes && ReadWhole(fd, bytes);
    ::close(fd);
    // Tested again after reading, because the file may have grown since its size was taken.
    return read && bytes.size() <= limit_bytes ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
}

void SiteFolder::Commit() {
    for (const std::string& name : staged_) {
        if (::renameat(fd_, StagingName(name).c_str(), fd_, name.c_str()) != 0) FailAt(name, errno);
    }
    // Set once all renames are done, so that a failure among them still has the destructor remove
    // the files left staged, while a later failure does not make it treat the report as abandoned.
    committed_ = true;
    // The new names reach the disk before the old files are deleted.
    if (::fsync(fd_) != 0) FailAt("", errno);
    bool removed = false;
    for (const Existing& old : existing_) {
        if (old.kept) continue;
        // A file already gone is as good as removed.
        if (::unlinkat(fd_, old.name.c_str(), 0) != 0 && errno != ENOENT) FailAt(old.name, errno);
        removed = true;
    }
    if (removed && ::fsync(fd_) != 0) FailAt("", errno);
    // The name of a new folder is an entry of its parent, which needs a flush of its own.
    if (made_) SyncPath(ParentOf(folder_));
}

}  // namespace duvo::stat
