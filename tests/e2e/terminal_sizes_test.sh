#!/usr/bin/env bash
# The viewer at the sizes terminals open at, in tmux with the demo board:
# 80x24 shows every screen, and so do 80x23, 80x22 and 80x20, fitted; 60x20
# shows the notice, drops the keys typed under it and leaves by Ctrl-C, with
# the prompt on a line of its own; grown to 80x24 the screen comes back as it
# was. And a terminal that cannot place
# its cursor gets one line on standard error, no escape byte, and exit 69.
# Usage: terminal_sizes_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/lib.sh" "$@"
[ -f "$build_dir/demo/DuvoRead.Cfg" ] || { echo "FAIL: the demo board is not built"; exit 1; }
need_tmux

pane_shows_text() { pane | grep -F -- "$1" > /dev/null; }
wait_for() {  # text what
    wait_until "$2: '$1' on the screen" pane_shows_text "$1" || { pane; return 1; }
}
row() { pane | sed -n "$1p"; }

cp -r "$build_dir/demo" "$work/board"
tmux_ -f /dev/null new-session -d -x 80 -y 24 -s main -c "$work/board" "env PS1='$ ' bash --norc --noprofile"
tmux_ set-option -g remain-on-exit on > /dev/null
wait_for '$' "shell"
run() {  # columns rows [locale]
    tmux_ resize-window -t main -x "$1" -y "$2"
    # tmux tells the pane's terminal its new size a moment later: the program
    # starts once the terminal has it.
    tmux_ send-keys -t main -l "until [ \"\$(stty size)\" = '$2 $1' ]; do sleep 0.1; done; clear; LC_ALL=${3:-C.UTF-8} '$program'; echo rc=\$?"
    tmux_ send-keys -t main Enter
}

# 80x24: every screen, whole.
run 80 24
for text in "Duvo Reader!  Version 2.0" "Written by Ansel Marrow" "A Duvo Software production" "Hit [Enter]"; do
    wait_for "$text" "title at 80x24"
done
tmux_ send-keys -t main Enter
wait_for "Hit [G] to GRAPH." "record screen at 80x24"
case "$(row 1)" in "DUVO Reader!  Version 1.0"*) ;; *) fail "row 1 at 80x24: $(row 1)" ;; esac
case "$(row 24)" in "Hit [G] to GRAPH."*) ;; *) fail "row 24 at 80x24: $(row 24)" ;; esac
tmux_ send-keys -t main g
for text in "Copyright (C) 1993 Duvo Software.  All rights reserved." "03/01/94" "03/10/94" "[Enter] Exits"; do
    wait_for "$text" "chart at 80x24"
done
tmux_ capture-pane -e -p -t main | python3 "$(dirname "$0")/pane_bars.py" 24 || fail "a bar is broken at 80x24"
tmux_ send-keys -t main Enter
wait_for "Hit [G] to GRAPH." "record screen after the chart"
tmux_ send-keys -t main x
wait_for "rc=0" "exit at 80x24"
pane | grep -x "rc=0" > /dev/null || fail "the prompt does not start on a line of its own: $(pane | grep rc=)"
pane_shows_text "Hit [X] to EXIT program." || fail "the last record screen does not stay"

# 80x23 (tmux's status line in an 80x24 window), 80x22 and 80x20: a whole
# walk, each screen fitted with every text whole, the chart's bars unbroken
# (pane_bars.py reads the colours back), and the cursor hidden on the
# graphics screens and where its row is left out.
cursor_flag() { tmux_ display -p -t main '#{cursor_flag}'; }
for rows in 23 22 20; do
    size="80x$rows"
    run 80 "$rows"
    for text in "Duvo Reader!  Version 2.0" "Written by Ansel Marrow" "A Duvo Software production" "Hit [Enter]"; do
        wait_for "$text" "title at $size"
    done
    [ "$(cursor_flag)" = 0 ] || fail "the cursor shows on the title at $size"
    tmux_ send-keys -t main Enter
    wait_for "Hit [G] to GRAPH." "record screen at $size"
    case "$(row 1)" in "DUVO Reader!  Version 1.0"*) ;; *) fail "row 1 at $size: $(row 1)" ;; esac
    case "$(row "$rows")" in "Hit [G] to GRAPH."*) ;; *) fail "row $rows at $size: $(row "$rows")" ;; esac
    [ "$(pane | grep -c -v '^ *$')" = 20 ] || fail "the record screen's 20 rows do not all show at $size"
    [ "$(cursor_flag)" = 0 ] || fail "the cursor shows on the record screen at $size, where its row 25 is left out"
    tmux_ send-keys -t main g
    for text in "DUVO Reader!  Version 2.0" "Copyright (C) 1993 Duvo Software.  All rights reserved." "03/01/94" \
        "03/10/94" "53.1" "51.4" "[Enter] Exits"; do
        wait_for "$text" "chart at $size"
    done
    tmux_ capture-pane -e -p -t main | python3 "$(dirname "$0")/pane_bars.py" "$rows" || fail "a bar is broken at $size"
    [ "$(cursor_flag)" = 0 ] || fail "the cursor shows on the chart at $size"
    tmux_ send-keys -t main Enter
    wait_for "Hit [G] to GRAPH." "record screen after the chart at $size"
    tmux_ send-keys -t main x
    wait_for "rc=0" "exit at $size"
    [ "$(cursor_flag)" = 1 ] || fail "the cursor is not given back at $size"
done

# The chart at 80x23 in the C locale, a cell of one colour each: the bars
# still unbroken.
run 80 23 C
wait_for "Hit [Enter]" "title at 80x23 in the C locale"
tmux_ send-keys -t main Enter
wait_for "Hit [G] to GRAPH." "record screen at 80x23 in the C locale"
tmux_ send-keys -t main g
wait_for "[Enter] Exits" "chart at 80x23 in the C locale"
tmux_ capture-pane -e -p -t main | python3 "$(dirname "$0")/pane_bars.py" 23 || fail "a bar is broken at 80x23 in the C locale"
tmux_ send-keys -t main Enter
wait_for "Hit [G] to GRAPH." "record screen after the chart in the C locale"
tmux_ send-keys -t main x
wait_for "rc=0" "exit in the C locale"

# 60x20: the notice; keys under it do nothing; grown, the title as it was.
run 60 20
wait_for "to leave, or enlarge the window." "notice at 60x20"
pane_shows_text "this one is 60x20" || fail "the notice does not give the size"
tmux_ send-keys -t main Enter
tmux_ send-keys -t main g
sleep 0.3
tmux_ resize-window -t main -x 80 -y 24
wait_for "A Duvo Software production" "title after growing"
sleep 0.3
pane_shows_text "DUVO Reader!  Version 1.0" && fail "a key typed under the notice acted"
tmux_ send-keys -t main Enter
wait_for "Hit [G] to GRAPH." "record screen after growing"

# Smaller again, and Ctrl-C from the notice.
tmux_ resize-window -t main -x 60 -y 20
wait_for "this one is 60x20" "notice again"
tmux_ send-keys -t main C-c
wait_for "rc=255" "Ctrl-C from the notice"
pane | grep -x "rc=255" > /dev/null || fail "the prompt does not start on a line of its own: $(pane | grep rc=)"

# TERM=dumb: one line on standard error, no escape byte, exit 69.
(cd "$work/board" && script -q -e -c "env TERM=dumb '$program' 2> '$work/err'" /dev/null < /dev/null > "$work/out") && rc=0 || rc=$?
[ "$rc" = 69 ] || fail "TERM=dumb: exit $rc, expected 69"
grep -q "cannot place its cursor" "$work/err" || fail "TERM=dumb: no line on standard error: $(cat "$work/err")"
[ "$(wc -l < "$work/err")" = 1 ] || fail "TERM=dumb: not one line"
if grep -q $'\x1b' "$work/out" "$work/err"; then fail "TERM=dumb: an escape byte was written"; fi

finish "terminal sizes"
