#!/usr/bin/env bash
# The graphics screens in tmux, which gets the cell mosaic: every text of the
# title screen and of the chart reads as characters on the 80x25 screen, the
# line editor's echo shows, and Enter brings the record screen back whole.
# Usage: terminal_graphics_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/lib.sh" "$@"
source_dir=$(cd "$2" && pwd)
[ -f "$build_dir/demo/DuvoRead.Cfg" ] || { echo "FAIL: the demo board is not built"; exit 1; }
need_tmux

# Waits until the pane shows the text (fixed string) on some row; shows the
# pane if it never does.
pane_shows_text() { pane | grep -F -- "$1" > /dev/null; }
wait_for() {  # text what
    wait_until "$2: '$1' on the screen" pane_shows_text "$1" || { pane; return 1; }
}

cp -r "$build_dir/demo" "$work/board"
cat > "$work/run.sh" <<SH
cd "$work/board" && "$program"
echo \$? > "$work/rc"
SH
tmux_ -f /dev/null new-session -d -x 80 -y 25 -s main "sh $work/run.sh; sleep 60"

# The title screen.
for text in "Duvo Reader!  Version 2.0" "Written by Ansel Marrow" "A Duvo Software production" "Hit [Enter]"; do
    wait_for "$text" "title screen"
done
# Typing on the title is black on black, as on the PC; Enter leaves.
tmux_ send-keys -t main -l "zz"
tmux_ send-keys -t main Enter
wait_for "DUVO Reader!  Version 1.0" "record screen after the title"
wait_for "Date  --> 03/01/94" "record screen after the title"

# The chart of days 1 to 10: header, copyright, dates, values and prompt.
tmux_ send-keys -t main g
wait_for "DUVO Reader!  Version 2.0" "chart"
wait_for "Copyright (C) 1993 Duvo Software.  All rights reserved." "chart"
wait_for "[Enter] Exits" "chart"
python3 - "$source_dir/demo/days.tsv" > "$work/chart_texts" <<'PY'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1]), delimiter="\t"))[:10]
for row in rows:
    print(row["date"])
    print("%3.1f" % (int(row["percentActivity"]) * 0.1))
PY
while IFS= read -r text; do wait_for "$text" "chart"; done < "$work/chart_texts"
[ "$(wc -l < "$work/chart_texts")" -eq 20 ] || fail "expected 20 dates and values"

# The echo shows as characters on the last row, where the cursor waits.
tmux_ send-keys -t main -l "echo"
wait_for "echo" "chart echo"
[ "$(pane | sed -n 25p | cut -c1-4)" = "echo" ] || fail "the echo is not on row 25: $(pane | sed -n 25p)"

# Enter: the record screen again, whole.
tmux_ send-keys -t main Enter
wait_for "Hit [G] to GRAPH." "record screen after the chart"
screen=$(pane)
for text in "DUVO Reader!  Version 1.0" "Date  --> 03/01/94" "Hit [X] to EXIT program."; do
    grep -F -- "$text" <<< "$screen" > /dev/null || fail "record screen after the chart lacks '$text'"
done
if grep -F -e "[Enter] Exits" -e "03/02/94" <<< "$screen" > /dev/null; then fail "chart texts left on the record screen"; fi
if grep -E '[▀▄█▌▐▖▗▘▙▚▛▜▝▞▟]' <<< "$screen" > /dev/null; then fail "mosaic blocks left on the record screen"; fi

tmux_ send-keys -t main x
for _ in $(seq 50); do [ -s "$work/rc" ] && break; sleep 0.1; done
[ "$(cat "$work/rc" 2> /dev/null)" = 0 ] || fail "exit code after X: $(cat "$work/rc" 2> /dev/null)"

finish "terminal graphics e2e"
