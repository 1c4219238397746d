#include "bench/curses_painter.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <stdexcept>
#include <string>

#include "platform/pc_palette.h"

namespace duvo::bench {
namespace {

// Pair 0 is the terminal's default colours; ours are 1 + 16 * fg + bg.
short PairOf(int foreground, int background) { return static_cast<short>(1 + foreground * 16 + background); }

}  // namespace

CursesPainter::CursesPainter(bool directColour) {
    // ncurses sends the glyphs as UTF-8 only in a UTF-8 locale.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    outputFd_ = memfd_create("curses-output", 0);
    output_ = outputFd_ >= 0 ? fdopen(dup(outputFd_), "w") : nullptr;
    input_ = std::fopen("/dev/null", "r");
    if (!output_ || !input_) throw std::runtime_error("curses painter: cannot open its memory file");
    // With no terminal to ask, ncurses takes the size from the environment.
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    const char* terminal = directColour ? "xterm-direct2" : "xterm-256color";
    screen_ = newterm(terminal, output_, input_);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    if (!screen_) throw std::runtime_error(std::string("curses painter: no terminal description ") + terminal);
    start_color();
    // Without this ncurses takes the terminal's own colours for light grey on
    // black and would leave such cells to them; we never do.
    use_default_colors();
    // xterm-direct2's colour numbers are the RGB values themselves.
    const auto colourOf = [&](int pc) {
        const Rgb& rgb = kPcPalette[static_cast<std::size_t>(pc)];
        return directColour ? (rgb.red << 16) | (rgb.green << 8) | rgb.blue : static_cast<int>(kPcToAnsi[pc]);
    };
    for (int foreground = 0; foreground < 16; ++foreground)
        for (int background = 0; background < 16; ++background)
            init_extended_pair(PairOf(foreground, background), colourOf(foreground), colourOf(background));
    noecho();
    TakeOutput();
}

CursesPainter::~CursesPainter() {
    if (screen_) {
        endwin();
        delscreen(screen_);
    }
    if (output_) std::fclose(output_);
    if (input_) std::fclose(input_);
    if (outputFd_ >= 0) close(outputFd_);
}

std::string CursesPainter::Paint(const TerminalGrid& cells, int cursorColumn, int cursorRow) {
    for (int row = 0; row < kTextRows; ++row) {
        std::array<cchar_t, kTextColumns> line{};
        for (int column = 0; column < kTextColumns; ++column) {
            const TerminalCell& cell = CellAt(cells, column, row);
            const wchar_t text[2] = {static_cast<wchar_t>(cell.glyph), 0};
            setcchar(&line[static_cast<std::size_t>(column)], text, A_NORMAL, PairOf(cell.foreground, cell.background),
                     nullptr);
        }
        // Writing the row as a string never wraps or scrolls, even in the
        // bottom-right cell.
        mvwadd_wchnstr(stdscr, row, 0, line.data(), kTextColumns);
    }
    wmove(stdscr, cursorRow, cursorColumn);
    wnoutrefresh(stdscr);
    doupdate();
    std::string bytes = TakeOutput();
    if (!painted_) {
        painted_ = true;
        const char* clear = tigetstr(const_cast<char*>("clear"));
        if (clear && clear != reinterpret_cast<char*>(-1)) {
            const std::size_t at = bytes.find(clear);
            if (at != std::string::npos) bytes.erase(0, at);
        }
    }
    return bytes;
}

std::string CursesPainter::TakeOutput() {
    std::fflush(output_);
    const off_t size = lseek(outputFd_, 0, SEEK_END);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (!bytes.empty() && pread(outputFd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("curses painter: cannot read back its output");
    // Start the next paint's bytes from an empty file.
    if (ftruncate(outputFd_, 0) != 0) throw std::runtime_error("curses painter: cannot reset its output");
    lseek(outputFd_, 0, SEEK_SET);
    return bytes;
}

}  // namespace duvo::bench
