#pragma once

// The report's folder, written in place so that a reader only ever finds
// each file whole, old or new, and so that a folder the user may write is
// enough, whoever owns the folder around it (the usual web root).
//
//   1. The folder is opened (made when missing) and locked, so two reports
//      never write it at once. Everything in it must be the report's own:
//      a regular file of a name the report writes, or a file of ours left
//      staged by a report that was stopped, which is removed; or a folder
//      of a name the report writes, which is left to a SiteFolder of its own.
//      Anything else (another file, a folder or a link of a report file's
//      name) refuses the whole report, naming it, before anything is
//      written.
//   2. Stage: each new file goes to a hidden name beside its own
//      (".index.html.new"), written whole and flushed to the disk. A file
//      whose bytes are already there is left as it is.
//   3. Commit: each staged file is renamed over its name, the folder is
//      flushed, then the report's files that this report no longer writes
//      (neither staged nor kept) are removed, and the folder flushed again.
//   4. After Commit a file may still be replaced whole (Replace), as the
//      report does with the record of what it wrote.
//
// A file found in the folder has an identity: its inode, size, and the
// times of its last change (mtime and ctime; ctime cannot be set back by
// hand). A file that keeps its identity has not been written since.
// A failure before Commit removes the staged files and leaves the folder
// as it was (a folder the report made, removed). Every error names the path that failed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duvo::stat {

class SiteFolder {
public:
    using OwnName = bool (*)(std::string_view);

    SiteFolder(std::string folder, OwnName ownName, OwnName ownFolder = nullptr);
    ~SiteFolder();
    SiteFolder(const SiteFolder&) = delete;
    SiteFolder& operator=(const SiteFolder&) = delete;

    void Stage(std::string_view name, std::string_view bytes);
    // Leaves a file found in the folder as it is, unread; false when there
    // is none of that name.
    bool Keep(std::string_view name);
    void Commit();
    // A file written whole and renamed over its name at once, after Commit.
    void Replace(std::string_view name, std::string_view bytes);

    // The identity of the file of that name as it is now; empty when there
    // is none. Before Commit, of the file as the folder was found.
    std::string IdentityOf(std::string_view name) const;
    // A file found in the folder, read whole; nothing when there is none or
    // it is larger than `limit_bytes`.
    std::optional<std::string> ReadFound(std::string_view name, std::size_t limit_bytes) const;

    // The hidden name a file is staged under.
    static std::string StagingName(std::string_view name);

private:
    struct Existing {
        std::string name;
        std::string identity;
        bool kept = false;  // written again with the same bytes, staged over, or kept unread
    };

    Existing* Found(std::string_view name);
    const Existing* Found(std::string_view name) const;
    void WriteStaged(const std::string& name, std::string_view bytes);

    [[noreturn]] void FailAt(const std::string& name, int error) const;
    void Open();
    void Survey();
    void RemoveOldStagingFolders();

    std::string folder_;
    OwnName ownName_;
    OwnName ownFolder_;
    int fd_ = -1;
    bool made_ = false;
    std::vector<Existing> existing_;
    std::vector<std::string> staged_;
    bool committed_ = false;
};

}  // namespace duvo::stat
