#pragma once

// The few ECMA-48 control sequences the terminal front end sends, written in
// their shortest forms. Positions are 0-based here and 1-based on the wire.

#include <cstdint>
#include <string>
#include <string_view>

namespace duvo {

inline constexpr std::string_view kResetAttributes = "\x1b[0m";
inline constexpr std::string_view kEraseDisplay = "\x1b[2J";
inline constexpr std::string_view kEraseLine = "\x1b[K";  // EL: from the cursor to the end of the row
// DECTCEM, which ANSI-BBS terminals take too.
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";

// CUP to (column, row).
void AppendCursorPosition(std::string& out, int column, int row);
std::size_t CursorPositionLength(int column, int row);

// CUF by `count` columns (count >= 1).
void AppendCursorForward(std::string& out, int count);
std::size_t CursorForwardLength(int count);

// CUU, CUD and CUB by `count` (count >= 1), and their lengths.
void AppendCursorUp(std::string& out, int count);
void AppendCursorDown(std::string& out, int count);
void AppendCursorBackward(std::string& out, int count);
std::size_t CursorRelativeLength(int count);

// How the 16 PC colours are named on the wire.
enum class ColourMode {
    Ansi16,        // the 16 ANSI colours: the terminal's own palette
    TrueColour,    // 24-bit SGR with the PC's exact values (brown is AA5500)
    LinuxConsole,  // console_codes(4): 100-107 are not bright, blink is
    // ANSI-BBS (ANSI.SYS and the BBS terminals after it): 30-37 and 40-47
    // only, a bright foreground by bold (1). Bold is undone only by a reset,
    // so a foreground goes out as 0, the bold, and both colours; the 8
    // backgrounds are the dark ones, a bright one sent as its dark half.
    AnsiBbs,
};

// SGR setting the foreground and/or background to PC colours (0-15); a
// negative colour is left as it is. In Ansi16, bright backgrounds use
// 100-107. On the Linux console a bright background is the blink attribute
// (5) with 40-47 and a dark one clears it (25) when `previousBackground`
// was bright; -1 means the attributes were just reset.
void AppendPcColours(std::string& out, int foreground, int background);
void AppendPcColours(std::string& out, int foreground, int background, ColourMode mode, int previousBackground);
std::size_t PcColoursLength(int foreground, int background, ColourMode mode, int previousBackground);

// SGR 0 and then the PC background colour, which a bce terminal erases in.
void AppendResetToBackground(std::string& out, ColourMode mode, int background);

}  // namespace duvo
