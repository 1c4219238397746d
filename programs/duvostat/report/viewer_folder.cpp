/*
 * Puts together the viewer/ folder of a report. The constructor reads the page, script and style
 * from the installed files, sets the board into the page and stages all of it in a SiteFolder, or
 * records in note_ why it cannot. Commit then has one of three things to do: put the staged files
 * in place, clear away an earlier viewer, or nothing. Which one follows from folder_ and written_,
 * both settled in the constructor.
 */
#include "programs/duvostat/report/viewer_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "programs/duvostat/failure.h"
#include "programs/duvostat/pc_text.h"
#include "platform/host/base64.h"

#ifndef DUVOREAD_WEB_DIR
#define DUVOREAD_WEB_DIR "/usr/share/duvoread/web"
#endif

namespace duvo::stat {

namespace {

constexpr std::string_view kPage = "index.html";
constexpr std::string_view kScript = "duvoread.js";
constexpr std::string_view kStyle = "duvoread.css";

bool IsViewerFileName(std::string_view name) { return name == kPage || name == kScript || name == kStyle; }

// An empty file gives an empty string, not nullopt, so the caller can tell it from one that does
// not open.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(bytes).str();
}

// lstat keeps a symbolic link from counting as a folder, so a linked viewer/ is not taken for an
// old one to remove.
bool IsRealFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string DataBlock(std::string_view id, std::string_view bytes) {
    return "<script type=\"application/octet-stream\" id=\"" + std::string(id) + "\">" + Base64(bytes) + "</script>";
}

}  // namespace

std::string ViewerFilesFolder() {
    const char* chosen = std::getenv("DUVOREAD_WEB_DIR");
    // A variable that is set but empty counts as not set.
    return chosen != nullptr && *chosen != '\0' ? chosen : DUVOREAD_WEB_DIR;
}

std::optional<std::string> ViewerPage(std::string_view templatePage, const BoardFiles& files) {
    // Only the first mark is replaced. The mark itself is dropped, and the text on both sides of
    // it is kept byte for byte.
    const std::size_t mark = templatePage.find(kBoardMark);
    if (mark == std::string_view::npos) return std::nullopt;
    return std::string(templatePage.substr(0, mark)) + DataBlock("board-cfg", files.config) + "\n" +
           DataBlock("board-dat", files.dayTable) + std::string(templatePage.substr(mark + kBoardMark.size()));
}

ViewerFolder::ViewerFolder(const std::string& siteFolder, const std::optional<BoardFiles>& files)
    : path_(siteFolder + "/" + std::string(kViewerFolder)) {
    const std::string source = ViewerFilesFolder();
    const auto inSource = [&](std::string_view name) { return source + "/" + std::string(name); };
    // First holds the template as read, then the finished page once ViewerPage has filled it in.
    // Each test below runs only if those before it passed, so the first problem is the one noted.
    std::optional<std::string> page;
    std::optional<std::string> script;
    std::optional<std::string> style;
    if (!files) {
        note_ = "note: the viewer was left out: the history has not kept the board's files yet; the next collect "
                "keeps them";
    } else if (!(page = ReadWholeFile(inSource(kPage))) || !(script = ReadWholeFile(inSource(kScript))) ||
               !(style = ReadWholeFile(inSource(kStyle)))) {
        note_ = "note: the viewer was left out: its files are not in " + TerminalSafe(source) +
                " (the duvoread-web package puts them there)";
    } else if (!(page = ViewerPage(*page, *files))) {
        note_ = "note: the viewer was left out: " + TerminalSafe(inSource(kPage)) + " has no place for the board";
    }
    // An empty note means that every step above worked, so all three texts are present and can be
    // dereferenced.
    if (note_.empty()) {
        folder_.emplace(path_, IsViewerFileName);
        folder_->Stage(kPage, *page);
        folder_->Stage(kScript, *script);
        folder_->Stage(kStyle, *style);
        written_ = true;
    } else if (IsRealFolder(path_)) {
        // An earlier report's viewer, which this one would leave behind
        // with no link to it and an older board: taken away at Commit.
        folder_.emplace(path_, IsViewerFileName);
    }
}

void ViewerFolder::Commit() {
    // No viewer to write and no old one to remove.
    if (!folder_) return;
    folder_->Commit();
    if (written_) return;
    folder_.reset();
    // rmdir takes only an empty folder, so anything still inside makes this a Failure and is not
    // deleted. A folder that is already gone is fine.
    if (::rmdir(path_.c_str()) != 0 && errno != ENOENT) {
        throw Failure{TerminalSafe(path_) + ": " + std::strerror(errno)};
    }
}

}  // namespace duvo::stat
