#!/usr/bin/env bash
# The terminal program end to end, in a real terminal (tmux): what the user
# sees, the keys, the exit codes, and that the terminal modes are given back.
# Usage: terminal_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/lib.sh" "$@"
need_tmux

expect_eq() {  # name actual expected
    if [ "$2" != "$3" ]; then fail "$1: got '$2', expected '$3'"; fi
}

# A board of its own: five valid days, every field of every day different.
make_board() {  # dir with_data_file
    mkdir -p "$1/board"
    printf 'Test Board\r\nA. Sysop\r\nboard\r\n5\r\n' > "$1/DuvoRead.Cfg"
    if [ "$2" = yes ]; then
        python3 - "$1/board/DUVO.DAT" <<'PY'
import struct, sys
records = b""
for day in range(1, 26):
    date = b"%02d/%02d/93" % (day, day % 12 + 1)
    values = [day * 100 + i for i in range(11)]
    records += struct.pack("<B8s11hH2h2i", len(date), date, *values, 0,
                           day * 10 + 1, day * 10 + 2, day * 1000 + 3, day * 1000 + 4)
assert len(records) == 1125
open(sys.argv[1], "wb").write(records)
PY
    fi
    # Runs the program from a shell in the pane, keeping its exit code and
    # the terminal modes before and after.
    cat > "$1/run.sh" <<SH
stty -g > before
"$program" "\$@"
echo \$? > rc
stty -g > after
SH
}

row() { pane | sed -n "$1p"; }

# Waits until the pane shows text matching the pattern (grep -E); shows the
# pane if it never does.
wait_for() { wait_until "'$1'" pane_shows "$1" || { pane; return 1; }; }
wait_for_file() { wait_until "$1" test -s "$1"; }

start_shell() {  # dir
    tmux_ -f /dev/null new-session -d -x 80 -y 25 -s main -c "$1" "env PS1='$ ' bash --norc --noprofile"
    tmux_ set-option -g remain-on-exit on >/dev/null
    wait_for '^\$'
}

change_board() {  # dir
    tmux_ send-keys -t main -l "cd '$1' && clear"
    tmux_ send-keys -t main Enter
    for _ in $(seq 100); do
        if [ "$(pane | grep -c .)" = 1 ]; then return 0; fi
        sleep 0.1
    done
    fail "the shell did not change to $1"
}

run_in_pane() {  # dir
    rm -f "$1/rc" "$1/before" "$1/after"
    tmux_ send-keys -t main -l "sh run.sh"
    tmux_ send-keys -t main Enter
}

# Passes the title screen: it is up once the program has cleared the
# command line away.
pass_title() {
    for _ in $(seq 100); do
        if ! pane | grep 'sh run.sh' > /dev/null; then break; fi
        sleep 0.1
    done
    tmux_ send-keys -t main Enter
    wait_for '^DUVO Reader!  Version 1\.0'
}

# 1. Browsing, then X.
board="$work/board1"
make_board "$board" yes
start_shell "$board"
run_in_pane "$board"
pass_title
expect_eq "title row" "$(row 1)" "DUVO Reader!  Version 1.0"
expect_eq "date of day 1" "$(row 4)" "Date  --> 01/02/93"
coloured=$(tmux_ capture-pane -p -e -t main | sed -n 4p)
case "$coloured" in
    *$'\e[34m'"Date  --> "$'\e[31m'"01/02/93"*) ;;
    *) fail "row 4 colours (blue label, red date): $(printf '%q' "$coloured")" ;;
esac
tmux_ send-keys -t main Enter
wait_for '^Date  --> 02/03/93$' && expect_eq "date of day 2" "$(row 4)" "Date  --> 02/03/93"
tmux_ send-keys -t main x
wait_for_file "$board/rc" && expect_eq "exit code after X" "$(cat "$board/rc")" 0
wait_for_file "$board/after" && expect_eq "terminal modes after X" "$(cat "$board/after")" "$(cat "$board/before")"
expect_eq "record screen still visible after X" "$(row 1)" "DUVO Reader!  Version 1.0"
expect_eq "last day still visible after X" "$(row 4)" "Date  --> 02/03/93"

# 2. Ctrl-C on the record screen is Ctrl-Break.
run_in_pane "$board"
pass_title
tmux_ send-keys -t main C-c
wait_for_file "$board/rc" && expect_eq "exit code after Ctrl-C" "$(cat "$board/rc")" 255
wait_for_file "$board/after" && expect_eq "terminal modes after Ctrl-C" "$(cat "$board/after")" "$(cat "$board/before")"
pane | grep '^\^C *$' > /dev/null || { fail "no ^C line on screen after Ctrl-C"; pane; }
# The ^C line end scrolled the record screen up by one row.
expect_eq "record screen kept after Ctrl-C" "$(row 3)" "Date  --> 01/02/93"

# 3. A missing DUVO.DAT: only the report, and the terminal untouched.
board="$work/board2"
make_board "$board" no
change_board "$board"
rm -f "$board/rc"
tmux_ send-keys -t main -l "sh run.sh > report"
tmux_ send-keys -t main Enter
wait_for_file "$board/rc" && expect_eq "exit code for a missing DUVO.DAT" "$(cat "$board/rc")" 2
wait_for_file "$board/after" && expect_eq "terminal modes after the report" "$(cat "$board/after")" "$(cat "$board/before")"
if ! LC_ALL=C grep -qaE $'^Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r$' "$board/report" ||
    [ "$(wc -l < "$board/report")" -ne 1 ]; then
    fail "report: $(od -c "$board/report" | head -5)"
fi
pane | grep 'sh run.sh > report' > /dev/null || fail "the screen was cleared although nothing was shown"

finish "terminal e2e"
