#pragma once

// The program's two input files, opened, read and closed the same way.
//
// A file is named the DOS way and found with ResolveDosPath. It is opened
// read-only, and only a regular file is accepted: a folder, a FIFO, a socket
// or a device of that name is refused with error 5 before anything is read,
// so a stray name can never make the viewer wait. Every failure stops the program
// with the run-time error report at the location given for that operation.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/byte_source.h"
#include "core/runtime_error.h"

namespace duvo {

// Where each operation on one file reports its failure, and what the file
// is in a failure's words ("the configuration").
struct InputFileLocations {
    ErrorLocation open;
    ErrorLocation read;
    ErrorLocation close;
    std::string_view what;
};

class InputFile {
public:
    // Opens the file or stops the program.
    InputFile(std::string_view dosName, InputFileLocations locations);
    // A file still open here is being abandoned because the program stops;
    // it is closed without a check.
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Fills `buffer`, fewer bytes only at the end of the file. An interrupted
    // read is retried; any other failure stops the program.
    std::size_t Read(std::span<char> buffer);

    // Closes the file, checked.
    void Close();

    // The file's full name, the current folder's before a relative one.
    const std::string& FullPath() const { return fullPath_; }
    // Stops the program with the error at the location, the file named in
    // the words: "<what> <full name> <problem>".
    [[noreturn]] void Stop(int errorNumber, ErrorLocation location, std::string_view problem) const;

private:
    int fd_ = -1;
    InputFileLocations locations_;
    std::string fullPath_;
};

// A text file read the way the PC program reads its configuration. The
// first chunk is 128 bytes, as the PC program's buffer; each further chunk
// is twice the one before, up to 64 KiB, so a file of normal size is read
// exactly as before, and a huge one (a billion NULs on line 1) costs what
// reading it costs. The reading stays lazy: a chunk is fetched only when its
// first byte is looked at, and is at most about as large as all that was
// read before it, so a fault far past the bytes that matter does not count.
class FileByteSource : public ByteSource {
public:
    static constexpr std::size_t kFirstChunk_bytes = 128;
    static constexpr std::size_t kLargestChunk_bytes = 65536;

    explicit FileByteSource(InputFile& file) : file_(file) {}
    int Peek() override;
    void Skip() override;
    std::string_view AtHand() override;
    void Take(std::size_t count) override;

private:
    InputFile& file_;
    std::array<char, kLargestChunk_bytes> buffer_{};
    std::size_t chunk_bytes_ = 0;  // of the chunk in the buffer; 0 before the first
    std::size_t filled_bytes_ = 0;
    std::size_t position_ = 0;
    bool atEnd_ = false;
};

}  // namespace duvo
