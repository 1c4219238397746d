#pragma once

// The few ECMA-48 control sequences the terminal front end sends, written in
// their shortest forms. Positions are 0-based here and 1-based on the wire.

#include <cstdint>
#include <string>
#include <string_view>

namespace duvo {

inline constexpr std::string_view kResetAttributes = "\x1b[0m";
inline constexpr std::string_view kEraseDisplay = "\x1b[2J";

// CUP to (column, row).
void AppendCursorPosition(std::string& out, int column, int row);
std::size_t CursorPositionLength(int column, int row);

// CUF by `count` columns (count >= 1).
void AppendCursorForward(std::string& out, int count);
std::size_t CursorForwardLength(int count);

// SGR setting the foreground and/or background to PC colours (0-15); a
// negative colour is left as it is. Bright backgrounds use 100-107.
void AppendPcColours(std::string& out, int foreground, int background);

}  // namespace duvo
