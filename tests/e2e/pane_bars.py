#!/usr/bin/env python3
"""Reads `tmux capture-pane -e -p` of the chart on standard input and checks
each bar down its middle column: from the first cell showing red to the
bottom row, every cell shows red, but for cells that hold a text's letters
(and the bottom row under "[Enter] Exits", the foot of its letters). Prints
one line per broken bar and exits 1 if there is any; 0 if all are whole.
Usage: pane_bars.py ROWS"""
import re
import sys

BLOCKS = {chr(c) for c in range(0x2580, 0x25A0)} | {" "}
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def cells(line):
    """(glyph, foreground, background) for each cell; colours as ANSI 0-15, None for default."""
    fg = bg = None
    out = []
    at = 0
    while at < len(line):
        match = SGR.match(line, at)
        if match:
            codes = [int(c) if c else 0 for c in match.group(1).split(";")]
            i = 0
            while i < len(codes):
                c = codes[i]
                if c == 0:
                    fg = bg = None
                elif 30 <= c <= 37:
                    fg = c - 30
                elif 90 <= c <= 97:
                    fg = c - 90 + 8
                elif c == 39:
                    fg = None
                elif 40 <= c <= 47:
                    bg = c - 40
                elif 100 <= c <= 107:
                    bg = c - 100 + 8
                elif c == 49:
                    bg = None
                elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                    if c == 38:
                        fg = codes[i + 2]
                    else:
                        bg = codes[i + 2]
                    i += 2
                i += 1
            at = match.end()
            continue
        out.append((line[at], fg, bg))
        at += 1
    return out


def main():
    rows = int(sys.argv[1])
    # capture-pane leaves out a row's trailing blanks: they are blanks.
    screen = [(cells(line) + [(" ", None, None)] * 80)[:80] for line in sys.stdin.read().split("\n")[:rows]]
    red = 1  # ANSI red, the PC's red

    def shows_red(cell):
        glyph, fg, bg = cell
        return (bg == red and glyph != "\u2588") or (fg == red and glyph != " ")

    def text(row, column):
        return screen[row][column][0] not in BLOCKS

    broken = 0
    for bar in range(10):
        column = (50 * bar + 25) // 8
        top = None
        for row in range(5, rows):
            under_text = row == rows - 1 and text(row - 1, column)
            if text(row, column) or under_text:
                continue
            if shows_red(screen[row][column]):
                top = row if top is None else top
            elif top is not None:
                print(f"bar {bar + 1}: row {row + 1} of column {column + 1} is not red")
                broken += 1
        if top is None:
            print(f"bar {bar + 1}: no red in column {column + 1}")
            broken += 1
    sys.exit(1 if broken else 0)


main()
