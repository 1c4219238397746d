#pragma once

// The board's files in the page's memory, as a read-only disk under the
// program's C library: the page is built without emscripten's own file
// system, which was a third of its script, and these few system calls
// stand in for it (memory_files.cpp). The viewer's file code runs on them
// unchanged: it opens, checks, reads and closes as on a disk, finds a name
// without regard to case by listing its folder, and a missing file, a
// missing folder or a short file gives its DOS error as in a terminal.
//
// Nothing can be written, made or removed; standard output and error are
// taken and dropped (the page shows the screen, which has the report too).

#include <string>
#include <utility>
#include <vector>

namespace duvo {

// The current folder, where the viewer looks for DuvoRead.Cfg.
inline constexpr const char* kMemoryBoardFolder = "/board";

// The files there are from now on: absolute paths, or relative to the
// current folder, each with its bytes. Folders are those on their paths.
// Files still open keep what they had.
void SetMemoryFiles(std::vector<std::pair<std::string, std::string>> files);

}  // namespace duvo
