#include "platform/host/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace duvo {

namespace {

constexpr mode_t kNewFileMode = 0666;
// Room left for ".", ".XXXXXX" within a file name's 255 bytes.
constexpr std::size_t kTemporaryStem_bytes = 200;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return kNewFileMode & ~mask;
}

// A write past the process's file size limit raises SIGXFSZ, whose default
// ends the program on the spot and leaves the temporary file behind. Ignored
// for the time of the write, it makes the write fail with EFBIG instead.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &previous_);
    }
    ~FileSizeSignalIgnored() { ::sigaction(SIGXFSZ, &previous_, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    struct sigaction previous_ {};
};

// 0 or the errno of the write, flush or close that failed. The descriptor is
// closed either way.
int WriteFlushAndClose(int fd, std::string_view bytes) {
    int error = 0;
    {
        const FileSizeSignalIgnored ignored;
        std::size_t written_bytes = 0;
        while (written_bytes < bytes.size()) {
            const ssize_t count = ::write(fd, bytes.data() + written_bytes, bytes.size() - written_bytes);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) {
                error = errno;
                break;
            }
            written_bytes += static_cast<std::size_t>(count);
        }
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    // On Linux the descriptor is gone even when close is interrupted.
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

// Moves the temporary file to `path`; with Refuse only if the name is free,
// checked in the same step.
int MoveIntoPlace(const std::string& temporary, const std::string& path, ExistingFile existing) {
    if (existing == ExistingFile::Replace) return ::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without RENAME_NOREPLACE: a hard link fails the same way
    // on a name that is taken.
    if (::link(temporary.c_str(), path.c_str()) != 0) return errno;
    ::unlink(temporary.c_str());
    return 0;
}

// The rename is only lasting once the folder itself is on the disk.
void FlushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

FileWriteResult Failed(int errorNumber) { return {FileWriteResult::Status::Failed, errorNumber}; }

// The standard stream (0, 1 or 2) that is the file `target`, or -1.
int StandardStreamThatIs(const struct stat& target) {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        struct stat stream {};
        if (::fstat(fd, &stream) == 0 && stream.st_dev == target.st_dev && stream.st_ino == target.st_ino) return fd;
    }
    return -1;
}

}  // namespace

FileWriteResult WriteFileWhole(const std::string& path, std::string_view bytes, ExistingFile existing) {
    mode_t mode = NewFileMode();
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        struct stat target {};
        const bool followed = S_ISLNK(info.st_mode) && ::stat(path.c_str(), &target) == 0;
        const mode_t type = (followed ? target : info).st_mode;
        if (S_ISDIR(type)) return Failed(EISDIR);
        if (!S_ISREG(type) && !S_ISLNK(type)) return {FileWriteResult::Status::NotARegularFile};
        if (followed) {
            if (const int stream = StandardStreamThatIs(target); stream >= 0) {
                return {FileWriteResult::Status::StandardStream, 0, stream};
            }
        }
        if (existing == ExistingFile::Refuse) return {FileWriteResult::Status::AlreadyExists, EEXIST};
        if (S_ISREG(info.st_mode)) mode = info.st_mode & 07777;
    }

    const std::string folder = FolderOf(path);
    std::string temporary = folder + "/." + BaseNameOf(path).substr(0, kTemporaryStem_bytes) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return Failed(errno);

    int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    if (error != 0) {
        ::close(fd);
    } else {
        error = WriteFlushAndClose(fd, bytes);
    }
    if (error == 0) error = MoveIntoPlace(temporary, path, existing);
    if (error != 0) {
        ::unlink(temporary.c_str());
        if (error == EEXIST) return {FileWriteResult::Status::AlreadyExists, EEXIST};
        return Failed(error);
    }
    FlushFolder(folder);
    return {FileWriteResult::Status::Written, 0};
}

std::string FileWriteProblem(const FileWriteResult& result) {
    switch (result.status) {
        case FileWriteResult::Status::Written: return {};
        case FileWriteResult::Status::AlreadyExists: return "already exists";
        case FileWriteResult::Status::NotARegularFile: return "is a device, FIFO or socket, not a file";
        case FileWriteResult::Status::StandardStream: return "is a link to a standard stream, not a file";
        case FileWriteResult::Status::Failed: break;
    }
    return std::strerror(result.errorNumber);
}

}  // namespace duvo
