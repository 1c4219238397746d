#pragma once

// Whether a terminal emulator (libvterm) that was fed a painter's bytes shows
// the picture: every cell's glyph and background, the foreground under every
// visible glyph, and the cursor. A painter whose bytes are fewer but show
// something else has not earned its count.

#include <string>

#include "platform/terminal/cells/terminal_cells.h"
#include "tests/support/vterm_screen.h"

namespace duvo::bench {

// Empty when the screen shows the picture; else the first difference.
std::string PictureDifference(const test::VtermScreen& screen, const TerminalGrid& cells, int cursorColumn,
                              int cursorRow);

}  // namespace duvo::bench
