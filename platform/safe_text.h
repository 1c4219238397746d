#pragma once

// Text from outside (a file name, an argument, a cell of a sheet) made safe
// to show on a terminal or on the PC's screen.

#include <string>
#include <string_view>

namespace duvo {

// Which characters beyond printable ASCII pass as they are.
enum class NonAscii {
    Escaped,   // every one: the terminal's charset is not known to be UTF-8
    Utf8Kept,  // valid UTF-8 from U+00A0 up, for a UTF-8 terminal
};

// A name, an argument or a cell as it may appear in a message: printable
// ASCII passes, except the characters in `alsoEscaped`; every other byte is
// written as \xHH. Control characters, and U+0080 to U+009F (the C1
// controls, which some terminals obey), are always escaped, so the text can
// never act on the terminal that shows it.
std::string TerminalSafeText(std::string_view text, NonAscii nonAscii, std::string_view alsoEscaped = "");

}  // namespace duvo
