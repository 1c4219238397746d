/*
 * Builds terminal escape sequences by appending them to the caller's string, so a whole update can
 * be gathered in one buffer. The cursor functions leave out any parameter equal to 1, and their
 * length counterparts count the same bytes without building them, so a caller can compare the cost
 * of moves first. Colours go through one table from PC to ANSI numbering and then through a switch
 * on the colour mode. No pen state is kept here: the caller passes in the previous background
 * where the bytes depend on it.
 */
#include "platform/terminal/cells/ecma48.h"

#include <algorithm>

#include "platform/pc_palette.h"

namespace duvo {
namespace {

constexpr std::string_view kControlSequenceIntroducer = "\x1b[";

// Holds for 0 to 999 only: a longer number would still count as three digits.
std::size_t DecimalLength(int value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

// A parameter of 1 is the default and can be left out.
void AppendParameter(std::string& out, int value) {
    if (value != 1) out += std::to_string(value);
}

// The mask keeps the table index within 0-15. ANSI colour 9 with bases 30 and 90 gives 90 + 9 - 8
// = 91.
int AnsiColour(int pcColour, int normalBase, int brightBase) {
    const int ansi = kPcToAnsi[static_cast<std::size_t>(pcColour & 0x0F)];
    return ansi < 8 ? normalBase + ansi : brightBase + ansi - 8;
}

}  // namespace

void AppendCursorPosition(std::string& out, int column, int row) {
    out += kControlSequenceIntroducer;
    AppendParameter(out, row + 1);
    // Column 0 needs no separator either: (0, 0) gives ESC [ H, (0, 2) gives ESC [ 3 H and (4, 0)
    // gives ESC [ ; 5 H.
    if (column != 0) {
        out += ';';
        AppendParameter(out, column + 1);
    }
    out += 'H';
}

// Must stay in step with AppendCursorPosition: (9, 0) counts 2 + 1 for the introducer and final
// byte and 1 + 2 for ";10", 6 in all.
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

namespace {

void AppendRelative(std::string& out, int count, char final) {
    out += kControlSequenceIntroducer;
    AppendParameter(out, count);
    out += final;
}

void AppendColourParameters(std::string& out, int colour, bool background, ColourMode mode, int previousBackground) {
    const int ansi = kPcToAnsi[static_cast<std::size_t>(colour & 0x0F)];
    switch (mode) {
        case ColourMode::TrueColour: {
            const Rgb& rgb = kPcPalette[static_cast<std::size_t>(colour & 0x0F)];
            out += background ? "48;2;" : "38;2;";
            out += std::to_string(rgb.red) + ';' + std::to_string(rgb.green) + ';' + std::to_string(rgb.blue);
            return;
        }
        case ColourMode::LinuxConsole:
            if (background) {
                // A previous background of -1 counts as dark, so after a reset a dark colour sends
                // no 25 and a bright one sends its 5.
                const bool bright = ansi >= 8, wasBright = previousBackground >= 8;
                if (bright && !wasBright) out += "5;";
                if (!bright && wasBright) out += "25;";
                out += std::to_string(40 + (ansi & 7));
                return;
            }
            // Foregrounds on the Linux console take the same 30-37 and 90-97 as Ansi16.
            break;
        case ColourMode::AnsiBbs:
            out += std::to_string((background ? 40 : 30) + (ansi & 7));
            return;
        case ColourMode::Ansi16:
            break;
    }
    out += std::to_string(background ? AnsiColour(colour, 40, 100) : AnsiColour(colour, 30, 90));
}

}  // namespace

void AppendCursorUp(std::string& out, int count) { AppendRelative(out, count, 'A'); }
void AppendCursorDown(std::string& out, int count) { AppendRelative(out, count, 'B'); }
void AppendCursorBackward(std::string& out, int count) { AppendRelative(out, count, 'D'); }
std::size_t CursorRelativeLength(int count) { return CursorForwardLength(count); }

void AppendPcColours(std::string& out, int foreground, int background) {
    // Ansi16 never looks at the previous background, so -1 serves here.
    AppendPcColours(out, foreground, background, ColourMode::Ansi16, -1);
}

void AppendPcColours(std::string& out, int foreground, int background, ColourMode mode, int previousBackground) {
    // With nothing to set, an introducer and a bare m would be a full reset, so no bytes go out at
    // all.
    if (foreground < 0 && background < 0) return;
    out += kControlSequenceIntroducer;
    if (mode == ColourMode::AnsiBbs && foreground >= 0) {
        const int ansi = kPcToAnsi[static_cast<std::size_t>(foreground & 0x0F)];
        out += ansi >= 8 ? "0;1;" : "0;";
        AppendColourParameters(out, foreground, false, mode, previousBackground);
        out += ';';
        // The 0 sent with the foreground also wiped the background, so one the caller leaves alone
        // is sent again from previousBackground, or as black when that is unknown.
        AppendColourParameters(out, background >= 0 ? background : std::max(previousBackground, 0), true, mode, -1);
        out += 'm';
        return;
    }
    if (foreground >= 0) AppendColourParameters(out, foreground, false, mode, previousBackground);
    if (foreground >= 0 && background >= 0) out += ';';
    if (background >= 0) AppendColourParameters(out, background, true, mode, previousBackground);
    out += 'm';
}

// Measured by building the real bytes, so it cannot drift from AppendPcColours.
std::size_t PcColoursLength(int foreground, int background, ColourMode mode, int previousBackground) {
    std::string bytes;
    AppendPcColours(bytes, foreground, background, mode, previousBackground);
    return bytes.size();
}

void AppendResetToBackground(std::string& out, ColourMode mode, int background) {
    out += kControlSequenceIntroducer;
    out += '0';
    out += ';';
    AppendColourParameters(out, background, true, mode, -1);
    out += 'm';
}

}  // namespace duvo
