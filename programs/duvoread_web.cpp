// duvoread-web: the viewer in a browser tab. The page (platform/web/page/)
// hands it the board's two files, embedded in the page or fetched beside it,
// and each run is one call of duvo_run; "Run again" calls it once more.
//
// The files are laid out in the page's memory as on a disk
// (platform/web/memory_files.h): DuvoRead.Cfg in the current folder and
// DUVO.DAT where the configuration says, so the viewer reads them exactly
// as it reads a board on Linux, and a missing or bad file gives its own
// run-time error. There is no terminal under a page, so a file failure's
// report is written on the screen, as in the window.
#include <emscripten.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/byte_source.h"
#include "core/day_table.h"
#include "core/driver.h"
#include "core/reader_config.h"
#include "platform/program_halt.h"
#include "platform/web/memory_files.h"
#include "platform/web/web_front_end.h"
#include "screens/viewer_screens.h"

namespace {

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

// The board as the run will find it: each file given is there, each one
// not given is not, so that the viewer reports it missing.
void LayOutBoard(const char* cfg, int cfgLength, const char* dat, int datLength) {
    std::vector<std::pair<std::string, std::string>> files;
    if (cfgLength >= 0) {
        const std::string_view cfgBytes(cfg, static_cast<std::size_t>(cfgLength));
        files.emplace_back(duvo::kConfigFileName, std::string(cfgBytes));
        const std::string datPath = DayTablePath(cfgBytes);
        if (!datPath.empty() && datLength >= 0) files.emplace_back(datPath, std::string(dat, static_cast<std::size_t>(datLength)));
    }
    duvo::SetMemoryFiles(std::move(files));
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
