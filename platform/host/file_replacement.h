#pragma once

// Writing a whole file so that a reader only ever finds the old contents or
// the new, never a mix, a truncated file or an empty one.
//
// The bytes go to a new temporary file in the same folder, created with
// O_EXCL (so nothing that is already there, a symlink least of all, is
// written through), are flushed to the disk, and the temporary file is then
// renamed over the name. A failure at any step (a full disk, a file size
// limit) removes the temporary file and leaves whatever had the name as it
// was. A symlink of that name is replaced by the file, not followed. Two
// kinds of name are never replaced, since they are meant to be written
// through and replacing them would break them for everyone: one that is (or
// links to) a device, a FIFO or a socket, and a link to one of the program's
// own standard streams (/dev/stdout when standard output is a file).
//
// A new file gets the permissions 0666 less the umask; a file replaced
// keeps its permission bits.

#include <string>
#include <string_view>

namespace duvo {

enum class ExistingFile { Refuse, Replace };

struct FileWriteResult {
    enum class Status { Written, AlreadyExists, NotARegularFile, StandardStream, Failed };
    Status status = Status::Failed;
    int errorNumber = 0;     // for Failed: the errno of the step that failed; EISDIR for a folder
    int standardStream = -1;  // for StandardStream: 0, 1 or 2

    bool Ok() const { return status == Status::Written; }
};

// Writes `bytes` as the file `path`. With ExistingFile::Refuse a name that is
// already taken (by anything, a symlink included) is AlreadyExists and
// nothing changes; the check and the rename are one step, so no file that
// appears meanwhile is lost. A folder of that name is always Failed, EISDIR,
// a device, FIFO or socket NotARegularFile, and a link to standard input,
// output or error StandardStream; for those nothing is written.
FileWriteResult WriteFileWhole(const std::string& path, std::string_view bytes, ExistingFile existing);

// Why the write did not happen, in a few words ("already exists", "No space
// left on device"); empty when it did.
std::string FileWriteProblem(const FileWriteResult& result);

}  // namespace duvo
