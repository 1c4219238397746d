/*
 * Serves a fixed set of files held in memory through the open, stat, read, seek, listing and close
 * calls of the C library. SetMemoryFiles fills one shared list with normalized paths, and paths
 * arriving in calls are normalized the same way, so a lookup is a plain string comparison. Opening
 * puts a shared pointer to the bytes, or a finished folder listing, into a slot of the open-file
 * table; later calls find the slot by its descriptor and move its position. The __syscall
 * functions report failure as a negative errno, the __wasi ones as a WASI error code.
 */
#include "platform/web/memory_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <wasi/api.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace duvo {
namespace {

// The bytes are shared with the open slots, so replacing the list frees a file's contents only
// once the last descriptor on it is closed.
struct MemoryFile {
    std::string path;  // absolute, no "." or ".." or doubled "/"
    std::shared_ptr<const std::string> bytes;
};

// A null `bytes` is what marks an open folder; an empty file still has a pointer, to an empty
// string.
struct OpenFile {
    bool used = false;
    std::shared_ptr<const std::string> bytes;  // none for a folder
    std::vector<std::string> entries;          // a folder's, "." and ".." first
    std::size_t position = 0;                  // a byte, or a folder's entry
};

constexpr int kFirstFd = 3;  // after standard input, output and error

std::vector<MemoryFile>& Files() {
    static std::vector<MemoryFile> files;
    return files;
}

// Slots are emptied but never removed, because a descriptor is its slot's index plus kFirstFd. A
// pointer into the table lasts only until an open makes it grow.
std::vector<OpenFile>& OpenFiles() {
    static std::vector<OpenFile> open;
    return open;
}

// `path` made absolute from `folder` and cut to its plain form.
std::string Normalized(std::string_view path, std::string_view folder = kMemoryBoardFolder) {
    std::string whole = path.starts_with('/') ? std::string(path) : std::string(folder) + "/" + std::string(path);
    std::vector<std::string_view> parts;
    const std::string_view view = whole;
    // `start` may equal the size, which gives a last, empty part that is ignored; the step past it
    // ends the loop. "sub/../A.TXT" becomes "/board/sub/../A.TXT", then the parts board and A.TXT,
    // so "/board/A.TXT".
    for (std::size_t start = 0; start <= view.size();) {
        const std::size_t end = std::min(view.find('/', start), view.size());
        const std::string_view part = view.substr(start, end - start);
        if (part == "..") {
            // A ".." at the root has nothing to remove and is dropped, so "/../x" is "/x".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string_view part : parts) out += "/" + std::string(part);
    return out.empty() ? "/" : out;
}

// Compares exactly, case included, and the first of two equal paths wins. The pointer is good
// until the list is next replaced.
const MemoryFile* FileAt(const std::string& path) {
    for (const MemoryFile& file : Files()) {
        if (file.path == path) return &file;
    }
    return nullptr;
}

// The root and the current folder exist even with no files. The slash added to the prefix keeps
// "/boards/x" from making "/board" look like its parent.
bool IsFolder(const std::string& path) {
    if (path == "/" || path == kMemoryBoardFolder) return true;
    const std::string prefix = path + "/";
    return std::any_of(Files().begin(), Files().end(),
                       [&](const MemoryFile& file) { return file.path.starts_with(prefix); });
}

// Why `path` is not there: a file on the way makes it ENOTDIR.
int MissingError(const std::string& path) {
    // Tries each shorter path, leaving out the leading slash: for "/board/A.TXT/B" it looks up
    // "/board", then "/board/A.TXT", and a file found there gives ENOTDIR.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (FileAt(path.substr(0, slash)) != nullptr) return ENOTDIR;
    }
    return ENOENT;
}

// Keeps the first path part below the folder, so "/board/sub/x" and "/board/sub/y" both give
// "sub"; sorting brings such repeats together for `unique` to drop.
std::vector<std::string> FolderEntries(const std::string& path) {
    std::vector<std::string> names;
    const std::string prefix = path == "/" ? "/" : path + "/";
    for (const MemoryFile& file : Files()) {
        if (!file.path.starts_with(prefix)) continue;
        const std::string rest = file.path.substr(prefix.size());
        names.push_back(rest.substr(0, rest.find('/')));
    }
    // No file need lie in the current folder, so the root lists it by hand, without its slash.
    if (path == "/") names.push_back(std::string(kMemoryBoardFolder).substr(1));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // Added after the sort, which could put other names before them.
    names.insert(names.begin(), {".", ".."});
    return names;
}

long StatOf(const std::string& path, struct stat* info) {
    std::memset(info, 0, sizeof *info);
    info->st_nlink = 1;
    if (const MemoryFile* file = FileAt(path)) {
        info->st_mode = S_IFREG | 0444;
        info->st_size = static_cast<off_t>(file->bytes->size());
        // A file's number is its index plus 2, since 1 is taken by the folders, which all share
        // it.
        info->st_ino = static_cast<ino_t>(file - Files().data()) + 2;
        return 0;
    }
    if (IsFolder(path)) {
        info->st_mode = S_IFDIR | 0555;
        info->st_ino = 1;
        return 0;
    }
    return -MissingError(path);
}

// Gives null for the standard streams, for numbers past the table and for closed slots, so callers
// need this one check.
OpenFile* OpenAt(long fd) {
    const long index = fd - kFirstFd;
    if (index < 0 || index >= static_cast<long>(OpenFiles().size()) || !OpenFiles()[index].used) return nullptr;
    return &OpenFiles()[index];
}

std::string PathArgument(long path) { return Normalized(reinterpret_cast<const char*>(path)); }

}  // namespace

void SetMemoryFiles(std::vector<std::pair<std::string, std::string>> files) {
    Files().clear();
    for (auto& [path, bytes] : files) {
        Files().push_back({Normalized(path), std::make_shared<const std::string>(std::move(bytes))});
    }
}

}  // namespace duvo

// The system calls of emscripten's C library that the program makes, as
// its own file system does them: a negative errno for a failure.
extern "C" {

long __syscall_open(long path, long flags, ...) {
    using namespace duvo;
    const std::string name = PathArgument(path);
    // Checked before the lookup, so asking to create a missing file fails with EROFS and not
    // ENOENT; a path that exists gives EACCES.
    if ((flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0) {
        return FileAt(name) != nullptr || IsFolder(name) ? -EACCES : -EROFS;
    }
    OpenFile opened;
    opened.used = true;
    if (const MemoryFile* file = FileAt(name)) {
        if ((flags & O_DIRECTORY) != 0) return -ENOTDIR;
        opened.bytes = file->bytes;
    } else if (IsFolder(name)) {
        opened.entries = FolderEntries(name);
    } else {
        return -MissingError(name);
    }
    std::vector<OpenFile>& open = OpenFiles();
    const auto free = std::find_if(open.begin(), open.end(), [](const OpenFile& f) { return !f.used; });
    // The lowest free slot is taken: with 3, 4 and 5 open, closing 4 makes the next open return 4.
    // The index is worked out before push_back, which may move the table and leave `free`
    // dangling.
    const std::size_t index = static_cast<std::size_t>(free - open.begin());
    if (free == open.end()) {
        open.push_back(std::move(opened));
    } else {
        *free = std::move(opened);
    }
    return static_cast<long>(index) + kFirstFd;
}

long __syscall_stat64(long path, long buf) {
    return duvo::StatOf(duvo::PathArgument(path), reinterpret_cast<struct stat*>(buf));
}

// There are no symbolic links here, so both calls give the same answer.
long __syscall_lstat64(long path, long buf) { return __syscall_stat64(path, buf); }

// Only the current folder can be the starting point; any other `dirfd` is refused, even with an
// absolute path.
long __syscall_fstatat64(long dirfd, long path, long buf, long) {
    if (dirfd != AT_FDCWD) return -ENOTSUP;
    return __syscall_stat64(path, buf);
}

// Answers from the slot and not from a path, so the size matches the bytes being read even after
// the list was replaced.
long __syscall_fstat64(long fd, long buf) {
    auto* info = reinterpret_cast<struct stat*>(buf);
    const duvo::OpenFile* file = duvo::OpenAt(fd);
    if (file == nullptr) return -EBADF;
    std::memset(info, 0, sizeof *info);
    info->st_nlink = 1;
    info->st_mode = file->bytes ? S_IFREG | 0444 : S_IFDIR | 0555;
    info->st_size = file->bytes ? static_cast<off_t>(file->bytes->size()) : 0;
    return 0;
}

long __syscall_getcwd(long buf, long size) {
    // Counts the closing zero: "/board" needs 7 bytes, and 7 is also the result.
    const std::size_t length = std::strlen(duvo::kMemoryBoardFolder) + 1;
    if (size <= 0 || static_cast<std::size_t>(size) < length) return -ERANGE;
    std::memcpy(reinterpret_cast<char*>(buf), duvo::kMemoryBoardFolder, length);
    return static_cast<long>(length);
}

// Writes records of one fixed size and leaves `position` at the first entry not yet handled, so
// repeated calls walk the folder until one returns 0.
long __syscall_getdents64(long fd, long dirp, long count) {
    duvo::OpenFile* folder = duvo::OpenAt(fd);
    if (folder == nullptr) return -EBADF;
    if (folder->bytes) return -ENOTDIR;
    auto* entry = reinterpret_cast<dirent*>(dirp);
    long written = 0;
    for (; folder->position < folder->entries.size() && written + static_cast<long>(sizeof(dirent)) <= count;
         ++folder->position, ++entry) {
        const std::string& name = folder->entries[folder->position];
        if (name.size() + 1 > sizeof entry->d_name) continue;
        std::memset(entry, 0, sizeof *entry);
        entry->d_ino = static_cast<ino_t>(folder->position) + 1;
        entry->d_off = static_cast<off_t>(written + sizeof(dirent));
        entry->d_reclen = sizeof(dirent);
        // The listing holds names only; a caller that needs the type has to ask stat.
        entry->d_type = DT_UNKNOWN;
        std::memcpy(entry->d_name, name.c_str(), name.size() + 1);
        written += sizeof(dirent);
    }
    // Zero would mean the end of the folder, so a buffer too small for even one record must be an
    // error.
    if (written == 0 && folder->position < folder->entries.size()) return -EINVAL;
    return written;
}

__wasi_errno_t __wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* iovs, size_t count, __wasi_size_t* read) {
    *read = 0;
    if (fd == 0) return __WASI_ERRNO_SUCCESS;  // no keyboard on standard input: at its end
    duvo::OpenFile* file = duvo::OpenAt(static_cast<long>(fd));
    if (file == nullptr) return __WASI_ERRNO_BADF;
    if (!file->bytes) return __WASI_ERRNO_ISDIR;
    for (size_t i = 0; i < count; ++i) {
        // A seek may have left the position past the end; the clamp then makes `taken` 0 and keeps
        // the subtraction from wrapping.
        const std::size_t at = std::min(file->position, file->bytes->size());
        const std::size_t taken = std::min<std::size_t>(iovs[i].buf_len, file->bytes->size() - at);
        std::memcpy(iovs[i].buf, file->bytes->data() + at, taken);
        file->position += taken;
        *read += static_cast<__wasi_size_t>(taken);
        // A buffer not filled means the end of the file. With 10 bytes, position 8 and two buffers
        // of 4, the first gets 2 bytes and the second is not touched.
        if (taken < iovs[i].buf_len) break;
    }
    return __WASI_ERRNO_SUCCESS;
}

__wasi_errno_t __wasi_fd_write(__wasi_fd_t fd, const __wasi_ciovec_t* iovs, size_t count, __wasi_size_t* written) {
    *written = 0;
    if (fd != 1 && fd != 2) return __WASI_ERRNO_BADF;
    // The full length is reported although nothing is kept; a smaller count would look like a
    // partial write to the C library.
    for (size_t i = 0; i < count; ++i) *written += static_cast<__wasi_size_t>(iovs[i].buf_len);
    return __WASI_ERRNO_SUCCESS;
}

__wasi_errno_t __wasi_fd_seek(__wasi_fd_t fd, __wasi_filedelta_t offset, __wasi_whence_t whence,
                              __wasi_filesize_t* position) {
    duvo::OpenFile* file = duvo::OpenAt(static_cast<long>(fd));
    // The standard streams have no slot, and SPIPE tells the C library that they cannot seek.
    if (file == nullptr) return fd <= 2 ? __WASI_ERRNO_SPIPE : __WASI_ERRNO_BADF;
    const long long size = file->bytes ? static_cast<long long>(file->bytes->size()) : 0;
    const long long from = whence == __WASI_WHENCE_SET ? 0
                           : whence == __WASI_WHENCE_CUR ? static_cast<long long>(file->position)
                                                         : size;
    // Refused before the position changes. Past the end is allowed; from the end of a 10-byte
    // file, -4 gives 6. In a folder the position counts entries, so seeking to 0 lists it again.
    if (from + offset < 0) return __WASI_ERRNO_INVAL;
    file->position = static_cast<std::size_t>(from + offset);
    *position = static_cast<__wasi_filesize_t>(file->position);
    return __WASI_ERRNO_SUCCESS;
}

// Emptying the slot drops its hold on the bytes and frees the number for the next open, while
// other descriptors keep theirs. Closing a standard stream succeeds and changes nothing.
__wasi_errno_t __wasi_fd_close(__wasi_fd_t fd) {
    if (fd <= 2) return __WASI_ERRNO_SUCCESS;
    duvo::OpenFile* file = duvo::OpenAt(static_cast<long>(fd));
    if (file == nullptr) return __WASI_ERRNO_BADF;
    *file = duvo::OpenFile{};
    return __WASI_ERRNO_SUCCESS;
}

}  // extern "C"
