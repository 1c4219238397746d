#pragma once

// A real terminal emulator (libvterm) as a test oracle: feed it the bytes a
// front end wrote and read back what a user would see.
//
// Positions are 0-based (column, row). Colours come back as PC colour
// numbers (0-15, mapped back from the ANSI colours or the PC's exact 24-bit
// values that the front end sends), or kDefaultColour where the terminal's
// own default colour shows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace duvo::test {

class VtermScreen {
public:
    static constexpr int kDefaultColour = -1;
    // A colour given as RGB or as an index above 15: no PC colour.
    static constexpr int kOtherColour = -2;

    // `utf8` false: an 8-bit terminal, whose bytes 0x80-0x9F are C1 controls.
    explicit VtermScreen(int columns = 80, int rows = 25, bool utf8 = true);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void Feed(std::string_view bytes);
    // Feeds `bytes` and counts the characters written into the cell at
    // (column, row). A terminal that wraps at once (ANSI.SYS, BBS
    // terminals) scrolls its whole screen on one in the bottom-right cell,
    // where libvterm waits to wrap: this tells the two apart.
    int FeedCountingWritesAt(std::string_view bytes, int column, int row);
    // Bold shows the 8 colours bright, as BBS terminals show them (SGR 1
    // is how ANSI-BBS asks for the bright foregrounds).
    void BoldIsBright();

    // The cell's character; an empty cell reads as a space.
    char32_t Character(int column, int row) const;
    // The row as UTF-8, every cell included.
    std::string RowText(int row) const;
    int Foreground(int column, int row) const;
    int Background(int column, int row) const;
    bool Blink(int column, int row) const;

    int CursorColumn() const;
    int CursorRow() const;
    bool CursorVisible() const { return cursorVisible_; }
    // The rows from `first` on, each without its trailing blanks, joined by
    // single spaces: a text wrapped over them, read back.
    std::string WrappedText(int first, int count) const;

    // Whether the alternate screen was ever switched on.
    bool AlternateScreenUsed() const { return alternateScreenUsed_; }
    // Every window title set, in order.
    const std::vector<std::string>& Titles() const { return titles_; }
    // How many lines scrolled off the top.
    int ScrolledLines() const { return scrolledLines_; }

private:
    static int OnSetTermProp(int prop, void* value, void* user);
    static int OnPushLine(int columns, const void* cells, void* user);

    VTerm* vterm_;
    VTermScreen* screen_;
    bool alternateScreenUsed_ = false;
    std::vector<std::string> titles_;
    int scrolledLines_ = 0;
    bool cursorVisible_ = true;
};

}  // namespace duvo::test
