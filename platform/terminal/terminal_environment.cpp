/*
 * Copies the terminal's environment variables into a plain struct, from which the two predicates
 * then judge without reading the environment again.
 */
#include "platform/terminal/terminal_environment.h"

#include <cstdlib>
#include <string_view>

namespace duvo {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    // getenv gives null for an unset variable, and std::string must not be built from null.
    return value ? value : "";
}

}  // namespace

TerminalEnvironment TerminalEnvironment::FromProcess() {
    return TerminalEnvironment{std::getenv("TMUX") != nullptr, std::getenv("STY") != nullptr, Variable("TERM"),
                               Variable("TERM_PROGRAM")};
}

bool InsideMultiplexer(const TerminalEnvironment& environment) {
    const std::string_view term = environment.term;
    return environment.tmuxSet || environment.stySet || term.starts_with("screen") || term.starts_with("tmux");
}

bool DrawsSextants(const TerminalEnvironment& environment) {
    // Comes before the names: TERM_PROGRAM=WezTerm with TMUX set still gives false.
    if (InsideMultiplexer(environment)) return false;
    const std::string_view term = environment.term;
    return term.starts_with("foot") || term == "xterm-kitty" || environment.termProgram == "WezTerm";
}

}  // namespace duvo
