/*
 * Wraps libvterm so that tests can feed it terminal output and read back the picture as
 * characters, PC colour numbers and cursor position. Bytes go in through Feed, and
 * FeedCountingWritesAt passes its pieces through it too. Meanwhile libvterm calls the static
 * callbacks, which note titles, cursor visibility, the alternate screen and scrolled lines in the
 * object handed to them as `user`. Cells and cursor position are not stored here but asked of
 * libvterm at each call.
 */
#include "tests/support/vterm_screen.h"

#include <vterm.h>

#include <algorithm>

#include "platform/cp437.h"
#include "platform/pc_palette.h"

namespace duvo::test {
namespace {

// A default colour is tested first, because it also carries an RGB value or an index and could
// otherwise be matched as one. An RGB value must equal a palette entry exactly; one unit off in
// one channel gives kOtherColour.
int PcColourOf(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return VtermScreen::kDefaultColour;
    if (VTERM_COLOR_IS_RGB(&colour)) {
        for (std::size_t pc = 0; pc < kPcPalette.size(); ++pc)
            if (kPcPalette[pc] == Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue}) return static_cast<int>(pc);
        return VtermScreen::kOtherColour;
    }
    if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) return VtermScreen::kOtherColour;
    // The table is searched backwards, from ANSI index to PC number, as the two number some
    // colours differently: blue is 1 on the PC and 4 in ANSI.
    for (std::size_t pc = 0; pc < kPcToAnsi.size(); ++pc)
        if (kPcToAnsi[pc] == colour.indexed.idx) return static_cast<int>(pc);
    return VtermScreen::kOtherColour;
}

VTermScreenCell CellOf(VTermScreen* screen, int column, int row) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
    return cell;
}

}  // namespace

VtermScreen::VtermScreen(int columns, int rows, bool utf8) : vterm_(vterm_new(rows, columns)) {
    vterm_set_utf8(vterm_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vterm_);
    // libvterm keeps the pointer and not a copy, so the table must outlive each screen. All
    // screens share it; `this`, passed as the user pointer, tells them apart.
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
            return OnSetTermProp(prop, value, user);
        };
        c.sb_pushline = [](int cols, const VTermScreenCell* cells, void* user) { return OnPushLine(cols, cells, user); };
        return c;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vterm_); }

int VtermScreen::OnSetTermProp(int prop, void* value, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    const auto* v = static_cast<const VTermValue*>(value);
    if (prop == VTERM_PROP_ALTSCREEN && v->boolean) self->alternateScreenUsed_ = true;
    if (prop == VTERM_PROP_TITLE) self->titles_.emplace_back(v->string ? v->string : "");
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = v->boolean;
    return 1;
}

int VtermScreen::OnPushLine(int, const void*, void* user) {
    ++static_cast<VtermScreen*>(user)->scrolledLines_;
    return 1;
}

std::string VtermScreen::WrappedText(int first, int count) const {
    std::string text;
    for (int row = first; row < first + count; ++row) {
        std::string line = RowText(row);
        // In a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole line goes.
        // Such a row adds no second space: "one  ", "" and "two" give "one two".
        line.erase(line.find_last_not_of(' ') + 1);
        if (line.empty()) continue;
        if (!text.empty()) text += ' ';
        text += line;
    }
    return text;
}

// Cuts the bytes into escape sequences, characters and single control bytes and feeds them one by
// one, so that the cursor can be looked at before each character moves it. A sequence must not be
// split between two calls, since each call starts cutting afresh.
int VtermScreen::FeedCountingWritesAt(std::string_view bytes, int column, int row) {
    int writes = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        std::size_t end = at + 1;
        if (byte == 0x1B && end < bytes.size() && bytes[end] == '[') {
            // CSI: parameters and intermediates up to the final byte.
            ++end;
            while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) < 0x40 ||
                                          static_cast<unsigned char>(bytes[end]) > 0x7E))
                ++end;
            // The final byte belongs to the sequence; the min covers one that the input breaks
            // off.
            end = std::min(end + 1, bytes.size());
        } else if (byte == 0x1B) {
            end = std::min(end + 1, bytes.size());
        } else if (byte >= 0x20 && byte != 0x7F) {
            // A character, all its UTF-8 bytes.
            while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) ++end;
            if (CursorColumn() == column && CursorRow() == row) ++writes;
        }
        Feed(bytes.substr(at, end - at));
        at = end;
    }
    return writes;
}

void VtermScreen::BoldIsBright() { vterm_state_set_bold_highbright(vterm_obtain_state(vterm_), 1); }

void VtermScreen::Feed(std::string_view bytes) {
    vterm_input_write(vterm_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

char32_t VtermScreen::Character(int column, int row) const {
    const VTermScreenCell cell = CellOf(screen_, column, row);
    return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

// A character above 0x7F takes several bytes, so an offset in the text is not a column.
std::string VtermScreen::RowText(int row) const {
    int rows = 0, columns = 0;
    vterm_get_size(vterm_, &rows, &columns);
    std::string text;
    for (int column = 0; column < columns; ++column) AppendUtf8(text, Character(column, row));
    return text;
}

int VtermScreen::Foreground(int column, int row) const { return PcColourOf(CellOf(screen_, column, row).fg, true); }
int VtermScreen::Background(int column, int row) const { return PcColourOf(CellOf(screen_, column, row).bg, false); }
bool VtermScreen::Blink(int column, int row) const { return CellOf(screen_, column, row).attrs.blink != 0; }

int VtermScreen::CursorColumn() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.col;
}

int VtermScreen::CursorRow() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row;
}

}  // namespace duvo::test
