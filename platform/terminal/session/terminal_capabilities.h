#pragma once

// Whether the terminal can show the viewer's screens at all: they are
// painted cell by cell, so the terminal must be able to place its cursor.
// The terminfo database is asked about TERM (libtinfo), so a terminal is
// judged by what its entry says, not by its name.

#include <string>
#include <string_view>

namespace duvo {

// The exit code when the terminal cannot show the screens (none of the
// codes the viewer's own stops use).
inline constexpr int kTerminalUnfitExitCode = 69;

// What the terminfo entry of a TERM says, read in one look-up.
struct TerminfoCapabilities {
    // False for an empty TERM, and for an entry that is a hardcopy terminal
    // or has no cursor addressing (cup), as `dumb` has not.
    bool addressesCursor = true;
    bool backColourErase = true;  // bce
    bool repeat = false;          // rep
};

// A TERM that the database does not know is believed to be a common ECMA-48
// terminal (cursor addressing and bce, no rep): over SSH, entries such as
// xterm-kitty are often missing on the far side while the terminal itself
// is fine.
TerminfoCapabilities ReadTerminfo(const std::string& term);

inline bool AddressesCursor(const std::string& term) { return ReadTerminfo(term).addressesCursor; }

// The one line for standard error that says why the viewer does not start;
// TERM is shown only as printable ASCII, so the line holds no control.
std::string UnfitTerminalMessage(std::string_view term);

}  // namespace duvo
