/*
 * Merges a drop file with the command line's door options into one DoorConnection, then runs the
 * viewer over it. The options win where both give a value. The connection is filled in before
 * DoorFrontEnd is built from it, and a drop file problem or a closed descriptor returns through
 * DropFileFailure before the viewer starts.
 */
#include "programs/duvoread_door.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <variant>

#include "core/driver.h"
#include "platform/terminal/door/door_front_end.h"
#include "platform/terminal/door/drop_file.h"
#include "screens/viewer_screens.h"

namespace duvo {
namespace {

// A `line` of 0 leaves the line number out, for a problem that no line of the file caused.
int DropFileFailure(const std::string& path, int line, const std::string& what) {
    const std::string where = line > 0 ? " line " + std::to_string(line) : std::string();
    std::fprintf(stderr, "duvoread: drop file %s%s: %s\n", QuoteArgument(path).c_str(), where.c_str(),
                 EscapeForTerminal(what).c_str());
    return kDropFileExitCode;
}

OutputCharset DoorCharset(const std::string& setting, bool ansi) {
    // Any other setting, the empty one included, falls through to the choice by `ansi`.
    if (setting == "utf-8") return OutputCharset::Utf8();
    if (setting == "ascii") return OutputCharset::Ascii();
    if (setting == "cp437") return OutputCharset::Cp437();
    // A caller without ANSI graphics may lack the PC's characters too.
    return ansi ? OutputCharset::Cp437() : OutputCharset::Ascii();
}

}  // namespace

int RunDoor(const ViewerOptions& options) {
    const std::string& path = *options.dropFile;
    const DropFileOutcome outcome = ReadDropFile(path);
    if (const auto* problem = std::get_if<DropFileProblem>(&outcome))
        return DropFileFailure(path, problem->line, problem->what);
    const DropFile& drop = std::get<DropFile>(outcome);

    DoorConnection connection;
    const std::optional<int> socket = options.socket ? options.socket : drop.socketHandle;
    if (socket) {
        if (::fcntl(*socket, F_GETFD) < 0)
            return DropFileFailure(path, options.socket ? 0 : 2,
                                   "the connection, descriptor " + std::to_string(*socket) + ", is not open");
        connection.inputFd = connection.outputFd = *socket;
    }
    // rawSocket overrules the drop file's Telnet, but not options.telnet.
    connection.telnet = options.telnet || (drop.comm == CommType::Telnet && !options.rawSocket);
    connection.charset = DoorCharset(options.charset, drop.ansi);
    connection.rows = drop.screenRows;
    connection.minutesLeft = options.minutes.value_or(drop.minutesLeft);
    if (options.idleMinutes) connection.idleMinutes = *options.idleMinutes;
    connection.askForPictures = drop.ansi;
    // For the tests of the time limits, which cannot wait for minutes: a
    // minute of that many milliseconds (1 to 60000).
    if (const char* minute = std::getenv("DUVOREAD_DOOR_MINUTE_MS")) {
        // Text without a leading number gives 0, which the range check ignores; "500" makes a
        // minute last half a second.
        const long ms = std::strtol(minute, nullptr, 10);
        if (ms >= 1 && ms <= 60'000) connection.minute = std::chrono::milliseconds(ms);
    }

    DoorFrontEnd frontEnd(connection);
    return RunViewer(frontEnd, StandardScreens());
}

}  // namespace duvo
