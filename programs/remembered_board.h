#pragma once

// The window's remembered board folder, for a window started from a desktop
// menu, which starts in the home folder.
//
// It is one line in $XDG_CONFIG_HOME/duvoread/viewer.conf (~/.config when
// XDG_CONFIG_HOME is unset or not absolute):
//
//   board=/srv/bbs
//
// written by `duvoread-window --remember FOLDER` and by a folder dropped on
// the window. Lines starting with "#" and empty lines are passed over; the
// last "board=" line counts. The window uses it only when no FOLDER is given
// and the current folder has no DuvoRead.Cfg, so wherever the sysop has not
// asked, the viewer behaves as the PC program did.

#include <optional>
#include <string>
#include <string_view>

namespace duvo {

// What the window says, under the report, in a folder with no board.
inline constexpr std::string_view kNoBoardNote =
    "No board here. To name one: duvoread-window --remember FOLDER, or drop the board's folder on this window.";

// The file's full name, or empty when neither XDG_CONFIG_HOME nor HOME says
// where it goes.
std::string ViewerConfPath();

// The folder viewer.conf names, if there is a file with one.
std::optional<std::string> RememberedBoard(const std::string& confPath);

// Writes viewer.conf naming `folder` (made absolute), creating its folders.
// Empty on success, else why not, in a few words.
std::string RememberBoard(const std::string& confPath, const std::string& folder);

// Whether the current folder holds the viewer's configuration, found as the
// viewer finds it (DOS names: any case).
bool CurrentFolderHasConfiguration();

}  // namespace duvo
