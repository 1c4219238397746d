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

// False for an empty TERM, and for a terminfo entry that is a hardcopy
// terminal or has no cursor addressing (cup), as `dumb` has not. A TERM
// that the database does not know is believed to be a common ECMA-48
// terminal: over SSH, entries such as xterm-kitty are often missing on the
// far side while the terminal itself is fine.
bool AddressesCursor(const std::string& term);

// The one line for standard error that says why the viewer does not start;
// TERM is shown only as printable ASCII, so the line holds no control.
std::string UnfitTerminalMessage(std::string_view term);

}  // namespace duvo
