// duvoread-headless OUTDIR: the viewer with no device, for scripted runs.
//
// Runs in the current folder like the viewer itself, reads its keys from
// standard input and writes every presented frame into OUTDIR (see
// platform/headless/headless_file_front_end.h). The exit code is the viewer's; 2 if
// OUTDIR is missing or unwritable (then nothing runs) or a frame could not
// be written.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/driver.h"
#include "platform/headless/headless_file_front_end.h"
#include "screens/viewer_screens.h"

namespace {
constexpr int kUsageExitCode = 2;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: duvoread-headless OUTDIR\n"
                             "  runs the viewer on keys from standard input, writing each frame into OUTDIR\n");
        return kUsageExitCode;
    }
    const std::string problem = duvo::OutputFolderProblem(argv[1]);
    if (!problem.empty()) {
        std::fprintf(stderr, "duvoread-headless: %s\n", problem.c_str());
        return kUsageExitCode;
    }
    duvo::HeadlessFileFrontEnd frontEnd(argv[1], STDIN_FILENO);
    const int exitCode = duvo::RunViewer(frontEnd, duvo::StandardScreens());
    return frontEnd.WriteFailed() ? kUsageExitCode : exitCode;
}
