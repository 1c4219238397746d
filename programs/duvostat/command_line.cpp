/*
 * Turns argument lists into options and positionals, and carries duvostat's writing to the
 * standard streams. Usage errors leave through ThrowUsage as a Failure with suggestHelp set, so
 * parsing never hands back half a result. GuardStandardStreams has to run before other files are
 * opened; it records which streams were closed, and WriteStandardOutput consults that record
 * before it writes.
 */
#include "programs/duvostat/command_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "programs/duvostat/pc_text.h"

namespace duvo::stat {

namespace {

// Indexed by descriptor, 0 to 2. It is needed because a closed stream is replaced by /dev/null,
// after which writes to it succeed and the loss would go unnoticed.
std::array<bool, 3> standardStreamClosed{};

[[noreturn]] void ThrowUsage(std::string message) { throw Failure{std::move(message), true}; }

}  // namespace

CommandLine::CommandLine(std::span<const std::string_view> arguments, std::span<const OptionSpec> options) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // An argument starting with a dash is an option until "--" is seen, so a file named "-x"
        // has to come after it or be given as "./-x".
        if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
            positionals_.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            helpRequested_ = true;
            continue;
        }

        const OptionSpec* matched = nullptr;
        std::optional<std::string_view> attachedValue;
        if (argument.starts_with("--")) {
            std::string_view name = argument.substr(2);
            if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
                attachedValue = name.substr(equals + 1);
                name = name.substr(0, equals);
            }
            const auto found = std::find_if(options.begin(), options.end(),
                                             [name](const OptionSpec& o) { return o.longName == name; });
            if (found != options.end()) matched = &*found;
        } else if (argument.size() == 2) {
            const auto found = std::find_if(options.begin(), options.end(),
                                             [&](const OptionSpec& o) { return o.shortName == argument[1]; });
            if (found != options.end()) matched = &*found;
        }
        if (matched == nullptr) ThrowUsage("unknown option " + std::string(argument));

        const std::string name(matched->longName);
        // Values are stored under the long name, so the short and the long spelling of one option
        // also count as given twice.
        if (values_.contains(name)) ThrowUsage("--" + name + " is given twice");
        if (!matched->takesValue) {
            if (attachedValue) ThrowUsage("--" + name + " takes no value");
            values_[name] = "";
        } else if (attachedValue) {
            values_[name] = std::string(*attachedValue);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like: in "--days --help" the value is
            // "--help" and no help is shown. Advancing i keeps it from being parsed again.
            values_[name] = std::string(arguments[++i]);
        } else {
            ThrowUsage("--" + name + " needs a value");
        }
    }
}

// The constructor reads the whole line before help is considered, so an unknown option beside
// --help is still a Failure.
std::optional<CommandLine> ParseCommandLine(std::span<const std::string_view> arguments,
                                            std::span<const OptionSpec> options, std::string_view help) {
    CommandLine commandLine(arguments, options);
    if (!commandLine.HelpRequested()) return commandLine;
    WriteStandardOutput(help);
    return std::nullopt;
}

std::optional<std::string> CommandLine::Value(std::string_view longName) const {
    const auto found = values_.find(longName);
    return found != values_.end() ? std::optional<std::string>(found->second) : std::nullopt;
}

std::optional<std::string> CommandLine::OptionalArgument() const {
    if (positionals_.size() > 1) ThrowUsage("too many arguments (from \"" + positionals_[1] + "\" on)");
    return positionals_.empty() ? std::nullopt : std::optional<std::string>(positionals_.front());
}

std::string QuoteForMessage(std::string_view text) {
    constexpr std::size_t kShown_bytes = 40;
    if (text.size() <= kShown_bytes) return "\"" + std::string(text) + "\"";
    // In UTF-8 a byte of the form 10xxxxxx continues a character. If a two-byte character sits at
    // offsets 39 and 40, cut steps back from 40 to 39 and 39 bytes are kept.
    std::size_t cut = kShown_bytes;
    // Cut before a whole character, not inside one.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return "\"" + std::string(text.substr(0, cut)) + "...\"";
}

void WriteMessage(std::string_view message, std::string_view context) {
    std::string lines;
    std::size_t start = 0;
    // The <= lets an empty message still produce one prefixed line; end + 1 then passes the size
    // and ends the loop.
    while (start <= message.size()) {
        const std::size_t end = std::min(message.find('\n', start), message.size());
        lines += "duvostat: " + TerminalSafe(context) + TerminalSafe(message.substr(start, end - start)) + "\n";
        start = end + 1;
    }
    std::fwrite(lines.data(), 1, lines.size(), stderr);
}

void GuardStandardStreams() {
    // Going upward matters: open returns the lowest free descriptor, which is fd only once the
    // lower ones are taken.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor is this one.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        standardStreamClosed[static_cast<std::size_t>(fd)] = true;
        if (opened >= 0 && opened != fd) ::close(opened);
    }
}

bool StandardStreamWasClosed(int fd) {
    return fd >= STDIN_FILENO && fd <= STDERR_FILENO && standardStreamClosed[static_cast<std::size_t>(fd)];
}

void WriteStandardOutput(std::string_view text) {
    if (StandardStreamWasClosed(STDOUT_FILENO)) throw Failure{"standard output is closed"};
    // Flushing here brings out a write error, such as a full disk, while it can still be thrown;
    // left in the buffer it would only show at a later flush.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        throw Failure{std::string("standard output: ") + std::strerror(errno)};
    }
}

int ParseOptionNumber(std::string_view option, std::string_view text, int minimum, int maximum) {
    int value = 0;
    // from_chars takes no leading blank or plus sign and stops at the first non-digit, so the end
    // check turns away "7x". With a range of 1 to 25, "07" gives 7 and "26" is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < minimum ||
        value > maximum) {
        ThrowUsage("--" + std::string(option) + " takes a whole number from " + std::to_string(minimum) + " to " +
                   std::to_string(maximum) + ", not \"" + std::string(text) + "\"");
    }
    return value;
}

}  // namespace duvo::stat
