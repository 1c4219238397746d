#pragma once

// PC text (code page 437) as duvostat shows, exports and imports it.
//
// Every byte of PC text is a glyph, and duvostat writes each as the Unicode
// character of that glyph in UTF-8, so control bytes arrive as harmless
// symbols and any byte survives a trip through a spreadsheet. One change
// from the screen's glyphs: byte 0, which the PC draws as a blank just like
// byte 32, is written as U+2400 (SYMBOL FOR NULL) so that the two stay
// apart and the mapping can be undone.

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/output_charset.h"

namespace duvo::stat {

// One UTF-8 character per byte (the files duvostat writes are UTF-8).
std::string PcTextToUtf8(std::string_view pcText);

// The charset duvostat's text goes out in: the user's DUVOREAD_CHARSET,
// else the locale's (see platform/host/output_charset.h). Read once.
const OutputCharset& TextCharset();

// PC text as duvostat shows it on the terminal or in a listing: as
// PcTextToUtf8 in a UTF-8 charset, else one character per byte, the
// glyph's own where the charset has it and its ASCII look-alike otherwise.
std::string PcTextForDisplay(std::string_view pcText);

// The PC bytes back from UTF-8 text; nullopt when the text is not valid
// UTF-8 or holds a character that has no PC glyph (raw control characters
// among them: they are written as their glyphs).
std::optional<std::string> Utf8ToPcText(std::string_view utf8);

// Text from the command line, the system or an input file, made fit for a
// message: programs/program_messages.h's TerminalSafeText, where valid UTF-8
// passes only when the text charset is UTF-8. A name or a cell can then never
// act on the terminal, whose bytes 0x80-0x9F are controls when it is not in
// UTF-8.
std::string TerminalSafe(std::string_view text);
std::string TerminalSafe(std::string_view text, const OutputCharset& charset);

}  // namespace duvo::stat
