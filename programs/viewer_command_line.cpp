/*
 * Turns a viewer program's arguments into options or a finished message, then prepares the process
 * to run. Parsing goes from left to right and stops at the first error, help or version request;
 * rules that tie options together are checked after the last argument. Only an outcome marked to
 * run reaches the second stage, which may write the remembered folder, make the drop file's name
 * absolute and change the current folder. Those steps come in that order because relative names
 * are meant from the folder where the program started.
 */
#include "programs/viewer_command_line.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "programs/remembered_board.h"

namespace duvo {
namespace {

// The help page is put together as "Usage: ", name, synopsis, a blank line and help; a usage error
// shows the name and synopsis alone.
struct ProgramText {
    std::string_view name;
    std::string_view synopsis;  // after the name
    std::string_view help;      // after the usage line
};

// The option list is kept by hand beside the parser's own chain of tests, so a new option has to
// be added in both. The default of 5 for --idle is not filled in by the parser, which leaves
// idleMinutes empty when the option is absent.
constexpr ProgramText kTerminalText{
    "duvoread",
    "[OPTIONS] [FOLDER]",
    "Shows a bulletin-board system's daily statistics (DUVO.DAT) in a terminal:\n"
    "a title screen, one day's record at a time, and a chart of ten days.\n"
    "It runs in FOLDER, or in the current folder, which holds DuvoRead.Cfg.\n"
    "\n"
    "Options:\n"
    "  --charset=NAME      the terminal's character set: auto (from the locale),\n"
    "                      utf-8, cp437 or ascii\n"
    "  --terminal-palette  keep the terminal's own 16 colours instead of the PC's\n"
    "  --door DROPFILE     run as a board's door for the caller DROPFILE\n"
    "                      (door32.sys, door.sys or dorinfoN.def) describes, in\n"
    "                      ANSI-BBS and CP437 on the caller's connection\n"
    "  --socket FD         the door's connection is descriptor FD\n"
    "  --minutes N         the caller's minutes left\n"
    "  --idle MINUTES      end the door after MINUTES without a key (default 5,\n"
    "                      0 for no limit)\n"
    "  --telnet            the connection is telnet; --raw-socket: it is not\n"
    "  -h, --help          show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Keys: Enter the next day, G the chart, X leave, Ctrl-C Ctrl-Break.\n"
    "Exit status: 0 after X, 255 after Ctrl-C, the DOS error number after a file\n"
    "failure, 64 for a bad command line, 65 for a bad drop file, 66 if FOLDER\n"
    "cannot be entered, 69 for a terminal that cannot place its cursor, 74 when\n"
    "the output is gone or a door's caller stops reading, 75 when a door's caller\n"
    "hangs up, 79 when the caller's time is up, 80 after the idle limit.\n"
    "See duvoread(1).\n"};

constexpr ProgramText kWindowText{
    "duvoread-window",
    "[OPTIONS] [FOLDER]",
    "Shows a bulletin-board system's daily statistics (DUVO.DAT) in a window, as\n"
    "a PC showed them. It runs in FOLDER, or in the current folder, which holds\n"
    "DuvoRead.Cfg; when that has none, in the board folder it remembers.\n"
    "\n"
    "Options:\n"
    "  --remember FOLDER  run in FOLDER and remember it (in\n"
    "                     $XDG_CONFIG_HOME/duvoread/viewer.conf); dropping a\n"
    "                     folder on the window does the same\n"
    "  -h, --help         show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Keys: Enter the next day, G the chart, X leave, F11 full screen.\n"
    "Exit status: 0 after X, 1 with no display, 255 after Ctrl-C or a close, the\n"
    "DOS error number after a file failure, 64 for a bad command line, 66 if\n"
    "FOLDER cannot be entered. See duvoread-window(1).\n"};

constexpr ProgramText kHeadlessText{
    "duvoread-headless",
    "[OPTIONS] OUTDIR",
    "Runs the viewer in the current folder with no screen: keys come from\n"
    "standard input (a line feed is Enter) and every frame is written into\n"
    "OUTDIR as NNN.png (graphics) or NNN.txt and NNN.attr (text).\n"
    "\n"
    "Options:\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: the viewer's; 2 if OUTDIR cannot be written, 64 for a bad\n"
    "command line.\n"};

const ProgramText& TextOf(ViewerKind kind) {
    switch (kind) {
        case ViewerKind::Window:
            return kWindowText;
        case ViewerKind::Headless:
            return kHeadlessText;
        case ViewerKind::Terminal:
            break;
    }
    return kTerminalText;
}

// Entries have to be lower case, since the argument is lowered before it is compared. The help and
// the error for an unknown charset spell the names out again.
constexpr std::array<std::string_view, 4> kCharsets = {"auto", "utf-8", "cp437", "ascii"};

// Changes ASCII letters only and does not consult the locale, so "UTF-8" becomes "utf-8" under any
// language setting.
std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// `run` stays false, which makes PrepareViewerRun print the line and return 64. `problem` goes in
// as it is, so callers quote whatever part of it came from the user.
CommandLineOutcome UsageError(const ProgramText& text, const std::string& problem) {
    CommandLineOutcome outcome;
    outcome.exitCode = kUsageExitCode;
    outcome.standardError = std::string(text.name) + ": " + problem + " (usage: " + std::string(text.name) + " " +
                            std::string(text.synopsis) + "; see " + std::string(text.name) + " --help)\n";
    return outcome;
}

// The door keeps any more minutes than its own "no limit" as that limit;
// here a number only has to stay a number.
constexpr long kMostMinutes = 1'000'000'000;

// A whole decimal number in [0, ceiling], larger ones kept as `ceiling`.
std::optional<long> CountArgument(std::string_view value, long ceiling) {
    // The length limit counts leading zeros too. A sign, a space or a decimal point fails the
    // digit test below.
    if (value.empty() || value.size() > 20) return std::nullopt;
    long count = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        // Clamping at each digit keeps the product below ten times the ceiling. With a ceiling of
        // 1048576, "9999999" reaches 999999, then 9999999 is cut to 1048576, and further digits
        // leave it there.
        count = count >= ceiling ? ceiling : std::min(ceiling, count * 10 + (c - '0'));
    }
    return count;
}

// Help and version end the program with `run` false and exit code 0. The outcome is a fresh one,
// so options read earlier are dropped.
CommandLineOutcome Finished(std::string standardOutput) {
    CommandLineOutcome outcome;
    outcome.standardOutput = std::move(standardOutput);
    return outcome;
}

}  // namespace

std::string EscapeForTerminal(std::string_view text) { return TerminalSafeText(text, NonAscii::Escaped, "\\"); }

// Escaping the quote as well leaves the closing one unmistakable: it's is shown as 'it\x27s'.
std::string QuoteArgument(std::string_view text) {
    return "'" + TerminalSafeText(text, NonAscii::Escaped, "\\'") + "'";
}

CommandLineOutcome ParseViewerCommandLine(ViewerKind kind, std::span<const std::string_view> arguments) {
    const ProgramText& text = TextOf(kind);
    const bool terminal = kind == ViewerKind::Terminal;
    std::vector<std::string_view> positionals;
    CommandLineOutcome outcome;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A lone "-" and an empty argument count as folder names, and after "--" so does anything
        // that starts with a dash.
        if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
            positionals.push_back(argument);
            continue;
        }
        const std::size_t equals = argument.find('=');
        // Without "=" the position is npos and the name is the whole argument. Options without a
        // value are compared by `argument` instead, so "--telnet=1" ends as an unknown option.
        const std::string_view name = argument.substr(0, equals);
        const bool hasValue = equals != std::string_view::npos;
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            return Finished("Usage: " + std::string(text.name) + " " + std::string(text.synopsis) + "\n\n" +
                            std::string(text.help));
        } else if (argument == "--version") {
            return Finished(std::string(text.name) + " (DuvoRead) " DUVOREAD_VERSION "\n");
        } else if (kind == ViewerKind::Window && name == "--remember") {
            // A value is missing only at the end of the line. Otherwise the next argument is taken
            // whatever it looks like, so "--remember --help" names a folder called "--help".
            if (!hasValue && i + 1 == arguments.size()) return UsageError(text, "--remember needs a FOLDER");
            // The folder joins the positionals, so "--remember A B" is refused as two folders. It
            // also means that rememberBoard is never set in a successful outcome without a
            // boardFolder.
            positionals.push_back(hasValue ? argument.substr(equals + 1) : arguments[++i]);
            outcome.options.rememberBoard = true;
        } else if (terminal && argument == "--terminal-palette") {
            outcome.options.terminalPalette = true;
        } else if (terminal && (name == "--door" || name == "--socket" || name == "--minutes" || name == "--idle")) {
            if (!hasValue && i + 1 == arguments.size())
                return UsageError(text, std::string(name) + (name == "--door" ? " needs a DROPFILE" : " needs a number"));
            const std::string_view value = hasValue ? argument.substr(equals + 1) : arguments[++i];
            if (name == "--door") {
                outcome.options.dropFile = std::string(value);
            } else if (name == "--socket") {
                const std::optional<long> fd = CountArgument(value, 1 << 20);
                // CountArgument returns 1048576 for anything larger, so refusing that value
                // refuses them all. The highest number accepted is 1048575, which fits an int.
                if (!fd || *fd >= 1 << 20) return UsageError(text, "--socket takes a descriptor, not " + QuoteArgument(value));
                outcome.options.socket = static_cast<int>(*fd);
            } else {
                // Too large a number is no error here: "99999999999" is kept as 1000000000.
                const std::optional<long> minutes = CountArgument(value, kMostMinutes);
                if (!minutes)
                    return UsageError(text, std::string(name) + " takes a number, not " + QuoteArgument(value));
                (name == "--idle" ? outcome.options.idleMinutes : outcome.options.minutes) = *minutes;
            }
        } else if (terminal && argument == "--telnet") {
            outcome.options.telnet = true;
        } else if (terminal && argument == "--raw-socket") {
            outcome.options.rawSocket = true;
        } else if (terminal && name == "--charset") {
            if (!hasValue && i + 1 == arguments.size()) return UsageError(text, "--charset needs a NAME");
            const std::string_view value = hasValue ? argument.substr(equals + 1) : arguments[++i];
            const std::string charset = Lowered(value);
            bool known = false;
            for (const std::string_view candidate : kCharsets) known = known || candidate == charset;
            if (!known)
                return UsageError(text, "unknown charset " + QuoteArgument(value) + ", not auto, utf-8, cp437 or ascii");
            outcome.options.charset = charset;
        } else {
            return UsageError(text, "unknown option " + QuoteArgument(argument));
        }
    }

    // Checked after the loop so that the options may come in any order, as in "--minutes 30 --door
    // door.sys". The optionals are tested for presence, not value, so "--idle 0" without --door is
    // refused too.
    const ViewerOptions& door = outcome.options;
    if (!door.dropFile && (door.socket || door.minutes || door.idleMinutes || door.telnet || door.rawSocket))
        return UsageError(text, "--socket, --minutes, --idle, --telnet and --raw-socket go with --door");
    if (door.telnet && door.rawSocket) return UsageError(text, "--telnet or --raw-socket, not both");

    if (kind == ViewerKind::Headless) {
        if (positionals.empty()) return UsageError(text, "OUTDIR is missing");
        if (positionals.size() > 1) return UsageError(text, "one OUTDIR only");
        outcome.options.outputFolder = positionals.front();
    } else if (positionals.size() > 1) {
        return UsageError(text, "one FOLDER only, not " + QuoteArgument(positionals[1]) + " too");
    } else if (!positionals.empty()) {
        outcome.options.boardFolder = positionals.front();
    }
    // Set only here, once every check has passed.
    outcome.run = true;
    return outcome;
}

std::optional<int> PrepareViewerRun(ViewerKind kind, int argc, char** argv, ViewerOptions& options) {
    // With argc 0 there is no program name to skip, and both ends of the range are argv.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLineOutcome outcome = ParseViewerCommandLine(kind, arguments);
    if (!outcome.run) {
        // At most one of the two texts has anything in it, so the other write does nothing.
        std::fwrite(outcome.standardOutput.data(), 1, outcome.standardOutput.size(), stdout);
        std::fwrite(outcome.standardError.data(), 1, outcome.standardError.size(), stderr);
        std::fflush(stdout);
        return outcome.exitCode;
    }
    options = outcome.options;
    if (kind == ViewerKind::Window) {
        const std::string confPath = ViewerConfPath();
        // Done before the chdir below, because a relative folder is resolved against the current
        // one. A failure is only reported: the window still runs in the folder for this session.
        if (options.rememberBoard) {
            if (const std::string problem = RememberBoard(confPath, *options.boardFolder); !problem.empty()) {
                std::fprintf(stderr, "%s: cannot remember the board folder %s: %s\n", std::string(TextOf(kind).name).c_str(),
                             QuoteArgument(*options.boardFolder).c_str(), EscapeForTerminal(problem).c_str());
            }
        } else if (!options.boardFolder && !CurrentFolderHasConfiguration()) {
            // A remembered folder that is gone leaves the window where it
            // started, where it says that there is no board.
            const std::optional<std::string> remembered = RememberedBoard(confPath);
            // Unlike a folder given on the command line, this one does not end the program when it
            // cannot be entered.
            if (remembered && ::chdir(remembered->c_str()) != 0) {
                // Saved first, since building the strings for the message may change errno.
                const int error = errno;
                std::fprintf(stderr, "%s: cannot enter the remembered board folder %s: %s\n",
                             std::string(TextOf(kind).name).c_str(), QuoteArgument(*remembered).c_str(),
                             std::strerror(error));
            }
        }
    }
    // The drop file is named from where the board started the door, before
    // the door enters the board folder.
    if (options.dropFile && !options.dropFile->starts_with('/') && options.boardFolder) {
        // Started in /srv/bbs, "node1/door.sys" becomes "/srv/bbs/node1/door.sys". Without a board
        // folder there is no chdir and the relative name still holds. If getcwd fails, as it does
        // for a path that does not fit the buffer, the name stays as given.
        std::vector<char> here(4096);
        if (::getcwd(here.data(), here.size()) != nullptr) *options.dropFile = std::string(here.data()) + "/" + *options.dropFile;
    }
    // The last step, after everything that depends on the starting folder. A remembered folder
    // does not come this way: it is entered above and boardFolder stays empty.
    if (options.boardFolder && ::chdir(options.boardFolder->c_str()) != 0) {
        const int error = errno;
        std::fprintf(stderr, "%s: cannot enter the board folder %s: %s\n", std::string(TextOf(kind).name).c_str(),
                     QuoteArgument(*options.boardFolder).c_str(), std::strerror(error));
        return kNoFolderExitCode;
    }
    return std::nullopt;
}

}  // namespace duvo
