/*
 * Writes a report's files into a temporary folder next to the target and puts that folder in the
 * target's place in one step. The constructor makes the folder, WriteFile and SyncFile fill it
 * under the names PathOf resolves, and Commit checks the target and renames. Until committed_ is
 * set, the destructor deletes whatever is at staging_, so leaving early by an exception cleans up
 * as well.
 */
#include "programs/duvostat/report/staged_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/host/file_replacement.h"
#include "programs/duvostat/failure.h"

namespace duvo::stat {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void ThrowSystem(const std::string& name, int error) {
    throw Failure{name + ": " + std::strerror(error)};
}

// "site" has an empty parent path and gives ".", while "/srv/site" gives "/srv".
std::string ParentOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

// Flushes the folder's own entries, so that a rename in it lasts. Best effort: a folder that
// cannot be opened or flushed is passed over silently.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

StagedFolder::StagedFolder(std::string target, std::initializer_list<std::string_view> ownFiles)
    : target_(std::move(target)), ownFiles_(ownFiles.begin(), ownFiles.end()) {
    while (target_.size() > 1 && target_.back() == '/') target_.pop_back();
    // Trailing slashes must be gone by here: "site/" would give "site/.tmp-XXXXXX", inside the
    // target, where "site" gives a sibling that a rename can swap.
    std::string pattern = target_ + ".tmp-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) ThrowSystem(target_, errno);
    staging_ = pattern;
    ::chmod(staging_.c_str(), 0755);  // mkdtemp's 0700 would hide the page from a web server
}

StagedFolder::~StagedFolder() {
    if (committed_) return;
    std::error_code ignored;
    fs::remove_all(staging_, ignored);
}

std::string StagedFolder::PathOf(std::string_view name) const { return staging_ + "/" + std::string(name); }

void StagedFolder::WriteFile(std::string_view name, std::string_view bytes) {
    // Refuse makes a second write of the same name a Failure. The message names the target's path,
    // since the user never chose the temporary one.
    const FileWriteResult written = WriteFileWhole(PathOf(name), bytes, ExistingFile::Refuse);
    if (!written.Ok()) throw Failure{target_ + "/" + std::string(name) + ": " + FileWriteProblem(written)};
}

void StagedFolder::SyncFile(std::string_view name) {
    const int fd = ::open(PathOf(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        // Kept before close, which may change errno.
        const int error = errno;
        if (fd >= 0) ::close(fd);
        ThrowSystem(target_ + "/" + std::string(name), error);
    }
    ::close(fd);
}

void StagedFolder::Commit() {
    SyncFolder(staging_);
    struct stat info {};
    if (::lstat(target_.c_str(), &info) != 0) {
        if (errno != ENOENT) ThrowSystem(target_, errno);
        // NOREPLACE makes the rename fail if something took the name after lstat looked.
        if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) != 0) {
            ThrowSystem(target_, errno);
        }
        committed_ = true;
        SyncFolder(ParentOf(target_));
        return;
    }
    // lstat does not follow links, so a symbolic link to a folder is refused here too.
    if (!S_ISDIR(info.st_mode)) throw Failure{target_ + " is there and is not a folder; it was left alone"};
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(target_, error)) {
        const std::string name = entry.path().filename().string();
        if (std::find(ownFiles_.begin(), ownFiles_.end(), name) == ownFiles_.end()) {
            throw Failure{target_ + " holds " + QuoteForMessage(name) +
                          ", which a report does not write; it was left alone (give an empty or new folder)"};
        }
    }
    // A folder that could not be opened gives an empty loop above, which must not pass for an
    // empty folder.
    if (error) ThrowSystem(target_, error.value());
    // One rename swaps the two folders, so the old page is served until the
    // new one is whole; the old one then goes where the new one was built.
    if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) != 0) {
        ThrowSystem(target_, errno);
    }
    SyncFolder(ParentOf(target_));
    fs::remove_all(staging_, error);  // the old page; the destructor retries when this fails
    committed_ = !error;
}

}  // namespace duvo::stat
