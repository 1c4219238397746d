/*
 * Keeps one board folder name in a small text file between runs of the window and reads it back.
 * Writing checks the board folder, makes the file's own folders and replaces the file whole;
 * reading does not check that the folder still exists, so the caller learns that from its chdir.
 * Both take the file's name as an argument, and an empty one means there is nowhere to keep the
 * setting.
 */
#include "programs/remembered_board.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/dos_path.h"
#include "core/reader_config.h"
#include "platform/host/file_replacement.h"

namespace duvo {

namespace {

constexpr std::string_view kBoardKey = "board=";

std::string Absolute(const std::string& folder) {
    char* real = ::realpath(folder.c_str(), nullptr);
    // A name that cannot be resolved is kept as given. Otherwise realpath allocates the buffer,
    // which has to be freed once copied.
    if (real == nullptr) return folder;
    std::string absolute(real);
    std::free(real);
    return absolute;
}

// Creates `folder` and the folders above it that are missing (mkdir -p).
int MakeFolders(const std::string& folder) {
    // Starting at 1 passes over the leading slash: "/home/u/.config" gives "/home", "/home/u" and,
    // when the search ends at npos, the whole name.
    for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        const std::string step = folder.substr(0, slash);
        if (::mkdir(step.c_str(), 0755) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) return 0;
    }
}

}  // namespace

std::string ViewerConfPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/duvoread/viewer.conf";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/duvoread/viewer.conf";
    return {};
}

std::optional<std::string> RememberedBoard(const std::string& confPath) {
    if (confPath.empty()) return std::nullopt;
    std::ifstream in(confPath);
    std::optional<std::string> board;
    for (std::string line; std::getline(in, line);) {
        // A bare "board=" is passed over, so an earlier line that names a folder still counts.
        if (line.starts_with(kBoardKey) && line.size() > kBoardKey.size()) board = line.substr(kBoardKey.size());
    }
    return board;
}

std::string RememberBoard(const std::string& confPath, const std::string& folder) {
    if (confPath.empty()) return "neither XDG_CONFIG_HOME nor HOME names a folder for viewer.conf";
    // One line a setting: a name with a line break in it cannot be kept.
    if (folder.empty() || folder.find_first_of("\r\n") != std::string::npos) return "that folder name cannot be kept";
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return "it is not a folder";
    // The board folder has been checked by now, so a refused name leaves no new folders behind.
    if (const int error = MakeFolders(confPath.substr(0, confPath.rfind('/'))); error != 0) return std::strerror(error);
    const std::string text = "# The board duvoread-window shows when it starts in a folder without\n"
                             "# DuvoRead.Cfg (written by --remember FOLDER or by dropping a folder on it).\n" +
                             std::string(kBoardKey) + Absolute(folder) + "\n";
    return FileWriteProblem(WriteFileWhole(confPath, text, ExistingFile::Replace));
}

bool CurrentFolderHasConfiguration() {
    struct stat info {};
    return ::stat(ResolveDosPath(kConfigFileName).c_str(), &info) == 0;
}

}  // namespace duvo
