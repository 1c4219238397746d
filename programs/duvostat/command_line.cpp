/*
 * Sorts a command's arguments into option values and positionals in one pass, guided by the
 * command's own table of OptionSpec. Options are stored under their long names, whichever form was
 * typed, and are looked up by those names later. The constructor throws a usage error at the first
 * problem it meets, while checks on number ranges and on the count of arguments wait until the
 * command asks for them.
 */
#include "programs/duvostat/command_line.h"

#include <algorithm>
#include <charconv>

#include "programs/duvostat/tool_output.h"

namespace duvo::stat {

namespace {

// The second member, true, is what sets suggestHelp.
[[noreturn]] void ThrowUsage(std::string message) { throw Failure{std::move(message), true}; }

}  // namespace

CommandLine::CommandLine(std::span<const std::string_view> arguments, std::span<const OptionSpec> options) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // An empty argument does not start with a dash, so it lands here as a positional too.
        if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
            positionals_.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Parsing goes on after a help request, so a mistake later on the line is still reported
        // instead of the help.
        if (argument == "--help" || argument == "-h") {
            helpRequested_ = true;
            continue;
        }

        const OptionSpec* matched = nullptr;
        std::optional<std::string_view> attachedValue;
        if (argument.starts_with("--")) {
            std::string_view name = argument.substr(2);
            // Only the first "=" splits, so a value may contain more of them: "--name=a=b" gives
            // the value "a=b".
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

        // Using the long name as the key makes "-o x --name y" a repeat when both are forms of one
        // option.
        const std::string name(matched->longName);
        if (values_.contains(name)) ThrowUsage("--" + name + " is given twice");
        if (!matched->takesValue) {
            if (attachedValue) ThrowUsage("--" + name + " takes no value");
            values_[name] = "";
        } else if (attachedValue) {
            values_[name] = std::string(*attachedValue);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like, even "-" or one that starts with
            // dashes, and the increment keeps the loop from reading it again.
            values_[name] = std::string(arguments[++i]);
        } else {
            ThrowUsage("--" + name + " needs a value");
        }
    }
}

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

int ParseOptionNumber(std::string_view option, std::string_view text, int minimum, int maximum) {
    int value = 0;
    // from_chars accepts neither leading blanks nor a plus sign and reports overflow as an error.
    // It stops quietly at the first character that does not fit, so comparing end with the text's
    // end is what rejects "12x".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < minimum ||
        value > maximum) {
        ThrowUsage("--" + std::string(option) + " takes a whole number from " + std::to_string(minimum) + " to " +
                   std::to_string(maximum) + ", not \"" + std::string(text) + "\"");
    }
    return value;
}

}  // namespace duvo::stat
