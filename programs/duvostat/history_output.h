#pragma once

// Writing the history's outputs so that nobody ever sees half of one.
//
// A file is written to a new temporary file beside it (made with O_EXCL, so
// nothing there is followed or reused), flushed to the disk, and renamed
// over its name; a folder (the web page) is built the same way beside its
// name and then swapped in with one rename. A failure on the way removes
// the temporary file or folder and leaves what was there before.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "programs/duvostat/board_file.h"

namespace duvo::stat {

// A Failure when anything goes wrong. Without Overwrite::Allow an existing
// `path` is never replaced, even by a file that appears meanwhile.
void WriteFileAtomically(const std::string& path, std::string_view bytes, Overwrite overwrite);

class StagedFolder {
public:
    // `target` is the folder to make or replace. An existing target is
    // replaced only when it holds nothing but the files named in
    // `ownFiles` (the previous run's), so a mistyped name never deletes a
    // folder of other things.
    StagedFolder(std::string target, std::initializer_list<std::string_view> ownFiles);
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // The full path of a file in the folder being built.
    std::string PathOf(std::string_view name) const;
    void WriteFile(std::string_view name, std::string_view bytes);
    // For a file written by other code: flushes it to the disk.
    void SyncFile(std::string_view name);
    // Puts the folder in place of the target.
    void Commit();

private:
    std::string target_;
    std::string staging_;
    std::vector<std::string> ownFiles_;
    bool committed_ = false;
};

}  // namespace duvo::stat
