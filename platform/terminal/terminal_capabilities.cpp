#include "platform/terminal/terminal_capabilities.h"

#include <curses.h>
#include <term.h>

namespace duvo {

bool AddressesCursor(const std::string& term) {
    if (term.empty()) return false;
    int status = 0;
    // The entry is only looked at: whatever terminal was current stays so.
    TERMINAL* const previous = cur_term;
    // -1: no such output is written to; the answer comes through `status`.
    // On failure `status` is 1 for a hardcopy terminal, 0 for an entry not
    // found (or a generic one), -1 for no database at all.
    if (setupterm(term.c_str(), -1, &status) != OK) {
        set_curterm(previous);
        return status != 1;
    }
    char capability[] = "cup";
    const char* cup = tigetstr(capability);
    const bool addresses = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    TERMINAL* const read = set_curterm(previous);
    if (read != previous) del_curterm(read);
    return addresses;
}

std::string UnfitTerminalMessage(std::string_view term) {
    std::string shown;
    for (char c : term.substr(0, 40)) shown += c >= 0x20 && c < 0x7F ? c : '?';
    return "duvoread: this terminal (TERM=" + shown +
           ") cannot place its cursor, so it cannot show the screens; run DuvoRead in a terminal such as xterm\n";
}

}  // namespace duvo
