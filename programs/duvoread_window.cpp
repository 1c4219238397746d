// duvoread-window: the viewer in a desktop window, as a PC showed it. With
// no arguments it runs in the current folder, or, when that has no
// DuvoRead.Cfg, in the board folder it remembers (programs/remembered_board.h);
// the options are in programs/viewer_command_line.h.
//
// Started from a desktop menu there is no terminal to read a report on, so
// a file failure's report is also written on the window's text screen, as
// DOS wrote it on the PC's, with its words under it, and stays until a key
// or a close. A folder dropped on the window is remembered, and the program
// starts again in it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/driver.h"
#include "core/reader_config.h"
#include "platform/cp437.h"
#include "platform/program_halt.h"
#include "platform/window/window_front_end.h"
#include "programs/remembered_board.h"
#include "programs/viewer_command_line.h"
#include "screens/viewer_screens.h"

namespace {

// "DuvoRead - <the board's name>", from the configuration the run will read.
std::string WindowTitle() {
    std::string title = "DuvoRead";
    try {
        const duvo::ReaderConfig config = duvo::LoadConfiguration();
        if (!config.bbsName.View().empty()) title += " \u2014 " + duvo::Cp437ToUtf8(config.bbsName.View());
    } catch (const duvo::ProgramHalt&) {
        // The run itself reports it.
    }
    return title;
}

}  // namespace

int main(int argc, char** argv) {
    duvo::ViewerOptions options;
    if (const auto exitCode = duvo::PrepareViewerRun(duvo::ViewerKind::Window, argc, argv, options)) return *exitCode;
    const bool board = duvo::CurrentFolderHasConfiguration();
    duvo::WindowFrontEnd frontEnd(duvo::WindowOptions{.windowSize = {}, .title = board ? WindowTitle() : "DuvoRead"});
    const int exitCode = duvo::RunViewer(frontEnd, duvo::StandardScreens(), duvo::ReportDisplay::StandardOutputAndScreen,
                                         board ? std::string_view{} : duvo::kNoBoardNote);
    const std::string& dropped = frontEnd.DroppedFolder();
    if (dropped.empty()) return exitCode;
    if (const std::string problem = duvo::RememberBoard(duvo::ViewerConfPath(), dropped); !problem.empty()) {
        std::fprintf(stderr, "duvoread-window: cannot remember the board folder %s: %s\n",
                     duvo::QuoteArgument(dropped).c_str(), duvo::EscapeForTerminal(problem).c_str());
    }
    // Started again in the folder, so that it runs exactly as from the start.
    const std::string program = "/proc/self/exe";
    char* arguments[] = {argv[0], const_cast<char*>("--"), const_cast<char*>(dropped.c_str()), nullptr};
    ::execv(program.c_str(), arguments);
    const int error = errno;
    std::fprintf(stderr, "duvoread-window: cannot start again in %s: %s\n", duvo::QuoteArgument(dropped).c_str(),
                 std::strerror(error));
    return 1;
}
