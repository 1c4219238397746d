#pragma once

// The command line the three viewer programs share.
//
// With no arguments each program is the viewer as the PC knew it, run in the
// current folder. The rest are additions: --help and --version, which only
// write their text; a board folder to run in, so a sysop need not cd there;
// and for the terminal, the charset and palette overrides. Options may come
// before or after the folder; "--" ends them.
//
// Parsing is a pure function of the arguments, so it is tested without a
// process; PrepareViewerRun does the writing and the chdir.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "programs/program_messages.h"

namespace duvo {

// sysexits.h's codes, chosen to be none of the viewer's own exit codes (the
// DOS error numbers, 1 and 255): kUsageExitCode (program_messages.h), and
inline constexpr int kNoFolderExitCode = 66;  // EX_NOINPUT: the board folder cannot be entered
inline constexpr int kDropFileExitCode = 65;  // EX_DATAERR: the door's drop file is missing or wrong

enum class ViewerKind {
    Terminal,  // duvoread: [--charset=NAME] [--terminal-palette] [--door DROPFILE [door options]] [FOLDER]
    Window,    // duvoread-window: [--remember] [FOLDER]
    Headless,  // duvoread-headless: OUTDIR
};

struct ViewerOptions {
    std::optional<std::string> boardFolder;  // none: the current folder
    bool rememberBoard = false;  // the window's --remember: keep boardFolder in viewer.conf
    std::string outputFolder;  // the headless program's OUTDIR
    std::string charset;       // empty unless given: auto, utf-8, cp437 or ascii
    bool terminalPalette = false;
    // The door (duvoread --door): the drop file, and what overrides it.
    std::optional<std::string> dropFile;
    std::optional<int> socket;    // --socket FD
    std::optional<long> minutes;  // --minutes N
    std::optional<long> idleMinutes;  // --idle MINUTES
    bool telnet = false;          // --telnet: the connection is telnet whatever the file says
    bool rawSocket = false;       // --raw-socket: the board has already taken telnet off it
};

struct CommandLineOutcome {
    bool run = false;            // start the viewer with `options`
    ViewerOptions options;
    int exitCode = 0;            // when not run
    std::string standardOutput;  // --help's or --version's text
    std::string standardError;   // one line, safe for a terminal
};

// `arguments` are argv[1..]; nothing is written and nothing is touched.
CommandLineOutcome ParseViewerCommandLine(ViewerKind kind, std::span<const std::string_view> arguments);

// A text from the command line as it may appear in a message: every control
// character, every byte above 0x7E and the backslash written as \xHH, so an
// argument never acts on the terminal that shows the message.
std::string EscapeForTerminal(std::string_view text);
// The same in single quotes, a quote inside written as \x27.
std::string QuoteArgument(std::string_view text);

// What a viewer program does before it starts the viewer: parses the
// command line, writes help, version or the error, and enters the board
// folder (chdir). The window also remembers the folder (--remember), or,
// given none, enters the remembered one when the current folder has no
// DuvoRead.Cfg (programs/remembered_board.h). Returns the exit code to end with, or nullopt and the
// options to run the viewer with.
std::optional<int> PrepareViewerRun(ViewerKind kind, int argc, char** argv, ViewerOptions& options);

}  // namespace duvo
