#include "core/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/dos_path.h"

namespace duvo {

namespace {

bool ParentFolderExists(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat info {};
    return ::stat(parent.c_str(), &info) == 0;
}

// A missing folder on the way is "path not found", as DOS tells it apart
// from a missing file; Linux says ENOENT for both. A name that is there but
// is no regular file is access denied, as when it opens (below): a Unix
// socket, which cannot be opened at all (ENXIO), or a device without its
// hardware.
int OpenErrorNumber(const std::string& path, int errnoValue) {
    if (errnoValue == ENOENT && !ParentFolderExists(path)) return static_cast<int>(DosError::PathNotFound);
    struct stat info {};
    if (errnoValue == ENXIO && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return static_cast<int>(DosError::AccessDenied);
    }
    return DosErrorFromErrno(errnoValue);
}

std::string FullPathOf(const std::string& path) {
    if (path.starts_with('/')) return path;
    char folder[4096];
    if (::getcwd(folder, sizeof folder) == nullptr) return path;
    return std::string(folder) + (path.empty() ? "" : "/" + path);
}

// The system's reason, after ": ".
std::string Because(int errnoValue) { return std::string(": ") + std::strerror(errnoValue); }

}  // namespace

InputFile::InputFile(std::string_view dosName, InputFileLocations locations) : locations_(locations) {
    const std::string path = ResolveDosPath(dosName);
    fullPath_ = FullPathOf(path);
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
    // below anyway. It changes nothing for a regular file.
    do {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        const int error = errno;
        Stop(OpenErrorNumber(path, error), locations_.open, "cannot be opened" + Because(error));
    }

    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        Stop(DosErrorFromErrno(error), locations_.open, "cannot be opened" + Because(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        Stop(static_cast<int>(DosError::AccessDenied), locations_.open,
             S_ISDIR(info.st_mode) ? "is a folder, not a file" : "is a device, FIFO or socket, not a file");
    }
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t InputFile::Read(std::span<char> buffer) {
    std::size_t total_bytes = 0;
    while (total_bytes < buffer.size()) {
        const ssize_t count = ::read(fd_, buffer.data() + total_bytes, buffer.size() - total_bytes);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            Stop(DosErrorFromErrno(error), locations_.read, "cannot be read" + Because(error));
        }
        total_bytes += static_cast<std::size_t>(count);
    }
    return total_bytes;
}

void InputFile::Close() {
    const int fd = fd_;
    fd_ = -1;
    // On Linux the descriptor is gone even when close is interrupted, so
    // EINTR is not a failure and must not be retried.
    if (::close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        Stop(DosErrorFromErrno(error), locations_.close, "cannot be closed" + Because(error));
    }
}

void InputFile::Stop(int errorNumber, ErrorLocation location, std::string_view problem) const {
    StopWithRuntimeError(errorNumber, location,
                         std::string(locations_.what) + " " + fullPath_ + " " + std::string(problem));
}

int FileByteSource::Peek() {
    if (position_ == filled_bytes_ && !atEnd_) {
        chunk_bytes_ = chunk_bytes_ == 0 ? kFirstChunk_bytes : std::min(chunk_bytes_ * 2, kLargestChunk_bytes);
        filled_bytes_ = file_.Read(std::span<char>(buffer_.data(), chunk_bytes_));
        position_ = 0;
        // A chunk is short only at the end of the file.
        atEnd_ = filled_bytes_ < chunk_bytes_;
    }
    return position_ < filled_bytes_ ? static_cast<std::uint8_t>(buffer_[position_]) : kEnd;
}

void FileByteSource::Skip() {
    if (position_ < filled_bytes_) ++position_;
}

std::string_view FileByteSource::AtHand() {
    if (Peek() == kEnd) return {};
    return {buffer_.data() + position_, filled_bytes_ - position_};
}

void FileByteSource::Take(std::size_t count) { position_ += std::min(count, filled_bytes_ - position_); }

}  // namespace duvo
