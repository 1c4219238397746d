// duvoread-headless OUTDIR: the viewer with no device, for scripted runs.
//
// Runs in the current folder like the viewer itself, reads its keys from
// standard input and writes every presented frame into OUTDIR (see
// platform/headless/headless_file_front_end.h). The exit code is the viewer's;
// 2 if OUTDIR is missing or unwritable (then nothing runs) or a frame could
// not be written; 64 for a bad command line.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/driver.h"
#include "platform/headless/headless_file_front_end.h"
#include "programs/viewer_command_line.h"
#include "screens/viewer_screens.h"

namespace {
constexpr int kOutputFolderExitCode = 2;
}

int main(int argc, char** argv) {
    duvo::ViewerOptions options;
    if (const auto exitCode = duvo::PrepareViewerRun(duvo::ViewerKind::Headless, argc, argv, options)) return *exitCode;
    const std::string problem = duvo::OutputFolderProblem(options.outputFolder);
    if (!problem.empty()) {
        std::fprintf(stderr, "duvoread-headless: %s\n", duvo::EscapeForTerminal(problem).c_str());
        return kOutputFolderExitCode;
    }
    duvo::HeadlessFileFrontEnd frontEnd(options.outputFolder, STDIN_FILENO);
    const int exitCode = duvo::RunViewer(frontEnd, duvo::StandardScreens());
    return frontEnd.WriteFailed() ? kOutputFolderExitCode : exitCode;
}
