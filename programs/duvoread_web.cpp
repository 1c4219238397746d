// duvoread-web: the viewer in a browser tab. The page (platform/web/page/)
// hands it the board's two files, embedded in the page or fetched beside it,
// and each run is one call of duvo_run; "Run again" calls it once more.
//
// The files are laid out in the browser's memory as on a disk: DuvoRead.Cfg
// in the current folder and DUVO.DAT where the configuration says, so the
// viewer reads them exactly as it reads a board on Linux, and a missing or
// bad file gives its own run-time error. There is no terminal under a page,
// so a file failure's report is written on the screen, as in the window.
#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "core/byte_source.h"
#include "core/day_table.h"
#include "core/driver.h"
#include "core/reader_config.h"
#include "platform/program_halt.h"
#include "platform/web/web_front_end.h"
#include "screens/viewer_screens.h"

namespace {

constexpr const char* kBoardFolder = "/board";

// Writes the whole file, replacing one of that name; false on any failure.
bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool written = true;
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count <= 0) {
            written = false;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return ::close(fd) == 0 && written;
}

// The folders of `path` below the current one, made where missing.
void MakeParentFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return;
    }
}

// Where the configuration `cfg` looks for DUVO.DAT, as a path in memory; empty
// when the configuration itself is bad (the run reports that).
std::string DayTablePath(std::string_view cfg) {
    try {
        duvo::MemoryByteSource source(cfg);
        const duvo::ReaderConfig config = duvo::ParseConfiguration(source);
        std::string path = duvo::DayTableFileName(config.dataPath.View());
        for (char& c : path)
            if (c == '\\') c = '/';
        return path;
    } catch (const duvo::ProgramHalt&) {
        return {};
    }
}

// The board as the run will find it: each file given is written, each one
// not given is left out, so that the viewer reports it missing.
void LayOutBoard(const char* cfg, int cfgLength, const char* dat, int datLength) {
    ::mkdir(kBoardFolder, 0755);
    ::chdir(kBoardFolder);
    ::unlink(duvo::kConfigFileName);
    if (cfgLength < 0) return;
    const std::string_view cfgBytes(cfg, static_cast<std::size_t>(cfgLength));
    WriteWholeFile(duvo::kConfigFileName, cfgBytes);
    const std::string datPath = DayTablePath(cfgBytes);
    if (datPath.empty()) return;
    ::unlink(datPath.c_str());
    if (datLength < 0) return;
    MakeParentFolders(datPath);
    WriteWholeFile(datPath, std::string_view(dat, static_cast<std::size_t>(datLength)));
}

}  // namespace

// A length below zero means the file is missing. Returns the exit code.
extern "C" EMSCRIPTEN_KEEPALIVE int duvo_run(const char* cfg, int cfgLength, const char* dat, int datLength) {
    // The name the failure's words give the program; no command line sets it here.
    program_invocation_short_name = const_cast<char*>("duvoread");
    LayOutBoard(cfg, cfgLength, dat, datLength);
    duvo::WebFrontEnd frontEnd;
    return duvo::RunViewer(frontEnd, duvo::StandardScreens(), duvo::ReportDisplay::StandardOutputAndScreen);
}

int main() { return 0; }
