#pragma once

// The report's viewer/ folder: the viewer itself in a browser tab
// (duvoread-web's page), with the board embedded as its latest collect
// read it, so that a caller browses the days on the board's own screens.
//
// The page's files come from where duvoread-web put them:
// $DUVOREAD_WEB_DIR when set, else the folder they were installed in. Its
// index.html has a place for the board (kBoardMark), where the two files go
// as base64 in data blocks that no browser runs: no byte of the board can
// end the block or become markup.
//
// When the files are not there, or the history has not kept the board's
// files yet, the report is written without the viewer (and an old viewer/
// of ours goes), and Note() says why, for a sysop at the terminal.

#include <optional>
#include <string>
#include <string_view>

#include "programs/duvostat/history/history_store.h"
#include "programs/duvostat/report/site_folder.h"

namespace duvo::stat {

inline constexpr std::string_view kViewerFolder = "viewer";
inline constexpr std::string_view kBoardMark = "<!--BOARD-->";

// Where the page's files are looked for.
std::string ViewerFilesFolder();

// The page `templatePage` with the board's two files in the place kept
// for them; none when it has no such place.
std::optional<std::string> ViewerPage(std::string_view templatePage, const BoardFiles& files);

class ViewerFolder {
public:
    // Looks at `siteFolder`/viewer and at the page's files; writes nothing
    // yet. `files` are the board's, if the history has them.
    ViewerFolder(const std::string& siteFolder, const std::optional<BoardFiles>& files);

    // Whether the report has the viewer, so that its pages link to it.
    bool Written() const { return folder_.has_value() && written_; }
    // Why the viewer was left out; empty when it was not.
    const std::string& Note() const { return note_; }

    // Puts the viewer's files in place (or takes an old viewer/ away);
    // before the pages that link to it.
    void Commit();

private:
    std::string path_;
    std::optional<SiteFolder> folder_;
    bool written_ = false;
    std::string note_;
};

}  // namespace duvo::stat
