#pragma once

// duvostat's command lines, parsed by hand.
//
// Options come as "--name value", "--name=value" or "-o value"; flags take
// no value. "--" ends the options, and "-" on its own is an argument (the
// standard input or output). Options and arguments may be mixed.
//
// Every failure of a command is thrown as a Failure and ends duvostat with
// the message on standard error: exit code 64 for a usage error (as in
// sysexits.h), 2 for a file that cannot be read or written.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace duvo::stat {

inline constexpr int kFailureExitCode = 2;
inline constexpr int kUsageExitCode = 64;

struct Failure {
    std::string message;  // one line or several, each printed after "duvostat: "
    bool suggestHelp = false;  // a usage error: point at the command's --help
};

struct OptionSpec {
    std::string_view longName;  // without the dashes
    char shortName = 0;         // 0 for none
    bool takesValue = false;
};

class CommandLine {
public:
    // Throws a Failure (suggestHelp set) for an unknown option, a missing
    // value or an option given twice.
    CommandLine(std::span<const std::string_view> arguments, std::span<const OptionSpec> options);

    // --help or -h, which every command takes.
    bool HelpRequested() const { return helpRequested_; }
    bool Has(std::string_view longName) const { return values_.contains(longName); }
    std::optional<std::string> Value(std::string_view longName) const;
    const std::vector<std::string>& Positionals() const { return positionals_; }

    // The one optional argument of a command; more are a usage error.
    std::optional<std::string> OptionalArgument() const;

private:
    std::map<std::string, std::string, std::less<>> values_;
    std::vector<std::string> positionals_;
    bool helpRequested_ = false;
};

// A command's arguments parsed; nullopt when --help asked for `help`, which
// has then been written.
std::optional<CommandLine> ParseCommandLine(std::span<const std::string_view> arguments,
                                            std::span<const OptionSpec> options, std::string_view help);

// A text from an input, in quotes for a message, cut short so a runaway
// cell or a binary file stays readable.
std::string QuoteForMessage(std::string_view text);

// Writes a message on standard error, each line after "duvostat: " and
// `context`, made safe for the terminal (see TerminalSafe).
void WriteMessage(std::string_view message, std::string_view context = "");

// Writes on standard output; a failure to do so is a Failure.
void WriteStandardOutput(std::string_view text);

// Run first: each of standard input, output and error that the caller left
// closed (as `duvostat import <&-` does) is opened on /dev/null, so that no
// file duvostat opens later takes its descriptor and is read or written as
// if it were that stream. Reading or writing a stream that was closed is
// then a Failure that says so.
void GuardStandardStreams();
bool StandardStreamWasClosed(int fd);

// A whole number in [minimum, maximum] given for an option, or a Failure.
int ParseOptionNumber(std::string_view option, std::string_view text, int minimum, int maximum);

}  // namespace duvo::stat
