#pragma once

// duvostat's command lines, parsed by hand.
//
// Options come as "--name value", "--name=value" or "-o value"; flags take
// no value. "--" ends the options, and "-" on its own is an argument (the
// standard input or output). Options and arguments may be mixed.
//
// A malformed command line is a Failure with suggestHelp set (failure.h).

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "programs/duvostat/failure.h"

namespace duvo::stat {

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

// A whole number in [minimum, maximum] given for an option, or a Failure.
int ParseOptionNumber(std::string_view option, std::string_view text, int minimum, int maximum);

}  // namespace duvo::stat
