#pragma once

// Turns terminal cells into the bytes that show them, sending only what
// changed since the last call.
//
// Usage: call Render with each new picture and write the bytes it returns to
// the terminal unchanged; call Invalidate when the terminal's screen can no
// longer be trusted (it was resized, or something else was written), and the
// next Render clears the screen and paints every cell.
//
// The picture goes to the terminal's top-left 80x25 cells. Colours are always
// sent explicitly, black backgrounds included, so the terminal's own default
// colours never show inside those cells. Between calls the renderer assumes
// that the terminal shows exactly what it painted and that its cursor and
// colours are where it left them: an unchanged picture with an unchanged
// cursor gives no bytes at all.
//
// The bytes are CUP, CUU/CUD/CUF/CUB, CR, LF (only after CR, unless the
// profile says the tty passes LF on unchanged), BS, SGR, ED, ECH, REP and EL
// (each only where the profile says the terminal has it) and the glyphs in the output
// charset, which never gives a control byte (output_charset.h). Each move is
// the shortest of those ways, or the cells in between written again.
// After a glyph in the last column the cursor's column is not trusted (the
// terminal may be waiting to wrap), so only a CR or a CUP follows, or, where
// the profile says the terminal wraps there, the next row's first glyph in
// the same pen. With bce a picture that differs in most cells goes as a
// clear in one of its backgrounds, whichever costs least (in black where the
// terminal is bigger than the picture), and then the cells the clear does not
// show.

#include <optional>
#include <string>

#include "platform/host/output_charset.h"
#include "platform/terminal/cells/ecma48.h"
#include "platform/terminal/cells/terminal_cells.h"

namespace duvo {

// What the terminal reads and can do, as far as painting cells goes.
struct RenderProfile {
    OutputCharset charset;
    ColourMode colours = ColourMode::Ansi16;
    // bce: erasing fills with the current background. A full repaint then
    // clears in the background that leaves least to paint, so its blanks
    // need nothing, and runs of blanks are erased with ECH.
    bool backColourErase = true;
    // ECH, for those runs of blanks (ANSI-BBS has none).
    bool eraseCharacters = true;
    // REP: the last character repeated.
    bool repeat = false;
    // LF reaches the terminal as LF, straight down in the same column: the
    // tty's output processing is off. Otherwise the tty may send CR LF for
    // it, so LF only follows a CR.
    bool bareLineFeed = false;
    // The terminal is as wide as the picture and wraps after its last
    // column: a glyph written right after one there (no move, no SGR between,
    // which cancels the wait in some terminals) starts the next row.
    bool wrapsAtLastColumn = false;
    // The picture's cells are the whole terminal. Where the terminal is
    // bigger, a clear fills its margin too, so it only ever clears in black,
    // as the PC's own screen around the picture (and as the margin always
    // was): a clear in the picture's blue would leave it in a blue field.
    bool coversTerminal = true;
    // A glyph in the last column moves the cursor to the next row at once
    // (ANSI.SYS and BBS art viewers), or the terminal waits to wrap (VT100
    // and after it). Either way the renderer stops trusting the cursor's
    // column there; where the terminal may have wrapped at once, its row too,
    // so the next cell is placed with CUP.
    bool mayWrapAtOnce = false;
    // A glyph in the bottom-right cell scrolls the whole screen up on a
    // terminal that wraps at once, so that cell is never written: it is
    // erased (EL, which fills with the current background in these
    // terminals) in its cell's background.
    bool eraseBottomRight = false;
};

class CellRenderer {
public:
    CellRenderer() = default;
    explicit CellRenderer(RenderProfile profile) : profile_(std::move(profile)) {}

    // The bytes that turn the last picture into `cells`, ending with the
    // cursor at (cursorColumn, cursorRow), 0-based.
    //
    // A terminal with fewer rows sees a window of them: the `rowCount` rows
    // from `firstRow` on go to the terminal's top rows. The cursor row counts
    // in the cells and must lie inside the window. A window other than last
    // time's paints everything.
    std::string Render(const TerminalGrid& cells, int cursorColumn, int cursorRow, int firstRow = 0,
                       int rowCount = kTextRows);

    void Invalidate();

    const RenderProfile& Profile() const { return profile_; }
    // The terminal's width may change between pictures.
    void SetWrapsAtLastColumn(bool wraps) { profile_.wrapsAtLastColumn = wraps; }
    void SetCoversTerminal(bool covers) { profile_.coversTerminal = covers; }

private:
    // Paints the window's rows that differ from what the terminal shows
    // (every one, with `everything`) and moves the cursor.
    void PaintAll(std::string& out, const TerminalGrid& cells, int cursorColumn, int cursorRow, bool everything);
    // Clears the screen in a PC background (bce): its blanks are then shown.
    void ClearIn(std::string& out, int background);
    // Whether the cell differs from what the terminal shows (always, with
    // `everything`).
    bool Changed(const TerminalGrid& cells, int column, int row, bool everything) const;
    void PaintRow(std::string& out, const TerminalGrid& cells, int row, bool everything);
    // Erases the run of blanks from `column` with ECH where that is shorter
    // than writing them: the column after the run, or `column` if not.
    int EraseBlanks(std::string& out, const TerminalGrid& cells, int column, int row);
    // After the cell at `column` was written, repeats it with REP where that
    // is shorter: the column after the last cell it covers.
    int RepeatWritten(std::string& out, const TerminalGrid& cells, int column, int row, bool everything);
    void MoveTo(std::string& out, const TerminalGrid& cells, int column, int row);
    // The bytes that move the cursor along `row` from `from` to `to` by
    // CUF, CUB, BS, or writing the cells between again.
    std::string Along(const TerminalGrid& cells, int row, int from, int to) const;
    void Write(std::string& out, const TerminalCell& cell);

    // What the terminal shows, as far as the renderer knows.
    struct Shown {
        // The window's rows from the top.
        std::optional<TerminalGrid> cells;
        // The cursor and pen; -1 when not known (a column of -1 with a known
        // row: a wrap may be pending).
        int column = -1;
        int row = -1;
        int foreground = -1;
        int background = -1;
        // The last bytes were a glyph written in the last column.
        bool wrapPending = false;
    };

    RenderProfile profile_;
    Shown shown_;
    int windowFirstRow_ = 0;
    int windowRowCount_ = kTextRows;
};

}  // namespace duvo
