/*
 * Gathers what environment variables, the locale and terminfo say about the terminal into one
 * plain struct, then derives from it how cells are drawn. FromProcess does the gathering; the
 * functions after it work from the struct they are given. RenderProfileFor comes before
 * MosaicSymbolsFor, which chooses its characters by the charset in that profile.
 */
#include "platform/terminal/session/terminal_environment.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "platform/terminal/session/terminal_capabilities.h"

namespace duvo {
namespace {

std::string Variable(const char* name) {
    // An unset variable reads as empty, since a std::string must not be built from null.
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first, so std::equal cannot run past the end of b. The casts matter
    // because std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

TerminalEnvironment TerminalEnvironment::FromProcess() {
    TerminalEnvironment environment;
    // Being set is enough here, even to an empty value.
    environment.tmuxSet = std::getenv("TMUX") != nullptr;
    environment.stySet = std::getenv("STY") != nullptr;
    environment.term = Variable("TERM");
    environment.termProgram = Variable("TERM_PROGRAM");
    environment.charset = Variable("DUVOREAD_CHARSET");
    environment.colorTerm = Variable("COLORTERM");
    environment.terminalPalette = EqualsIgnoringCase(Variable("DUVOREAD_PALETTE"), "terminal");
    environment.localeCodeset = LocaleCodeset();
    // Needs term filled in above; an empty one gives addressesCursor false.
    const TerminfoCapabilities terminfo = ReadTerminfo(environment.term);
    environment.addressesCursor = terminfo.addressesCursor;
    environment.backColourErase = terminfo.backColourErase;
    environment.repeat = terminfo.repeat;
    return environment;
}

bool InsideMultiplexer(const TerminalEnvironment& environment) {
    const std::string_view term = environment.term;
    // Prefixes, so TERM=screen-256color counts even where STY is not set.
    return environment.tmuxSet || environment.stySet || term.starts_with("screen") || term.starts_with("tmux");
}

bool DrawsSextants(const TerminalEnvironment& environment) {
    // Comes first because a session inside screen can inherit TERM_PROGRAM from the terminal
    // around it.
    if (InsideMultiplexer(environment)) return false;
    const std::string_view term = environment.term;
    return term.starts_with("foot") || term == "xterm-kitty" || environment.termProgram == "WezTerm";
}

bool IsLinuxConsole(const TerminalEnvironment& environment) {
    return environment.term == "linux" || environment.term.starts_with("linux-");
}

RenderProfile RenderProfileFor(const TerminalEnvironment& environment) {
    RenderProfile profile;
    const bool console = IsLinuxConsole(environment);
    profile.charset = ChooseOutputCharset(environment.charset, environment.localeCodeset, console);
    const bool trueColour =
        EqualsIgnoringCase(environment.colorTerm, "truecolor") || EqualsIgnoringCase(environment.colorTerm, "24bit");
    // The console wins over COLORTERM; with neither branch taken, the profile keeps its default
    // colours.
    if (console)
        profile.colours = ColourMode::LinuxConsole;
    else if (trueColour && !environment.terminalPalette)
        profile.colours = ColourMode::TrueColour;
    profile.backColourErase = environment.backColourErase;
    profile.repeat = environment.repeat;
    return profile;
}

MosaicSymbols MosaicSymbolsFor(const TerminalEnvironment& environment, const RenderProfile& profile) {
    if (profile.charset.HasBlockElements())
        return DrawsSextants(environment) ? MosaicSymbols::Sextants : MosaicSymbols::BlocksAndQuadrants;
    return profile.charset.HasHalfBlocks() ? MosaicSymbols::HalfBlocks : MosaicSymbols::Blanks;
}

}  // namespace duvo
