/*
 * Appends cursor and colour sequences to a caller's string, leaving out parameters that equal
 * their default. The two Length functions compute what the matching Append functions would add
 * without building it, so each pair must change together.
 */
#include "platform/terminal/ecma48.h"

#include "platform/pc_palette.h"

namespace duvo {
namespace {

constexpr std::string_view kControlSequenceIntroducer = "\x1b[";

// Holds for 0 to 999, as three digits is the most it counts.
std::size_t DecimalLength(int value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

// A parameter of 1 is the default and can be left out.
void AppendParameter(std::string& out, int value) {
    if (value != 1) out += std::to_string(value);
}

int AnsiColour(int pcColour, int normalBase, int brightBase) {
    const int ansi = kPcToAnsi[static_cast<std::size_t>(pcColour & 0x0F)];
    // The upper eight colours have a base of their own: 12 with bases 30 and 90 gives 90 + 12 - 8
    // = 94.
    return ansi < 8 ? normalBase + ansi : brightBase + ansi - 8;
}

}  // namespace

void AppendCursorPosition(std::string& out, int column, int row) {
    out += kControlSequenceIntroducer;
    AppendParameter(out, row + 1);
    // Column 0 drops the separator too: (0, 0) gives ESC[H, and (4, 0) gives ESC[;5H.
    if (column != 0) {
        out += ';';
        AppendParameter(out, column + 1);
    }
    out += 'H';
}

std::size_t CursorPositionLength(int column, int row) {
    std::size_t length = kControlSequenceIntroducer.size() + 1;
    if (row != 0) length += DecimalLength(row + 1);
    if (column != 0) length += 1 + DecimalLength(column + 1);
    return length;
}

void AppendCursorForward(std::string& out, int count) {
    out += kControlSequenceIntroducer;
    AppendParameter(out, count);
    out += 'C';
}

std::size_t CursorForwardLength(int count) {
    return kControlSequenceIntroducer.size() + 1 + (count != 1 ? DecimalLength(count) : 0);
}

void AppendPcColours(std::string& out, int foreground, int background) {
    // With no parameter the sequence would be ESC[m, which resets all attributes.
    if (foreground < 0 && background < 0) return;
    out += kControlSequenceIntroducer;
    if (foreground >= 0) out += std::to_string(AnsiColour(foreground, 30, 90));
    if (foreground >= 0 && background >= 0) out += ';';
    if (background >= 0) out += std::to_string(AnsiColour(background, 40, 100));
    out += 'm';
}

}  // namespace duvo
