#include "platform/terminal/session/terminal_capabilities.h"

#include <curses.h>
#include <term.h>

namespace duvo {

namespace {

bool HasString(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    return value != nullptr && value != reinterpret_cast<char*>(-1);
}

}  // namespace

TerminfoCapabilities ReadTerminfo(const std::string& term) {
    TerminfoCapabilities capabilities;
    if (term.empty()) {
        capabilities.addressesCursor = false;
        return capabilities;
    }
    int status = 0;
    // The entry is only looked at: whatever terminal was current stays so.
    TERMINAL* const previous = cur_term;
    // -1: no such output is written to; the answer comes through `status`.
    // On failure `status` is 1 for a hardcopy terminal, 0 for an entry not
    // found (or a generic one), -1 for no database at all.
    if (setupterm(term.c_str(), -1, &status) != OK) {
        // A hardcopy entry is read in full before it is refused.
        TERMINAL* const read = set_curterm(previous);
        if (read != nullptr && read != previous) del_curterm(read);
        capabilities.addressesCursor = status != 1;
        return capabilities;
    }
    capabilities.addressesCursor = HasString("cup");
    capabilities.backColourErase = tigetflag(const_cast<char*>("bce")) > 0;
    capabilities.repeat = HasString("rep");
    TERMINAL* const read = set_curterm(previous);
    if (read != previous) del_curterm(read);
    return capabilities;
}

std::string UnfitTerminalMessage(std::string_view term) {
    std::string shown;
    for (char c : term.substr(0, 40)) shown += c >= 0x20 && c < 0x7F ? c : '?';
    return "duvoread: this terminal (TERM=" + shown +
           ") cannot place its cursor, so it cannot show the screens; run DuvoRead in a terminal such as xterm\n";
}

}  // namespace duvo
