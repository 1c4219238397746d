#pragma once

// The web page's folder, built so that nobody ever sees half of it: in a new
// temporary folder beside its name, each file written whole and flushed to
// the disk, then swapped in with one rename. A failure on the way removes
// the temporary folder and leaves what was there before.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>


namespace duvo::stat {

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
