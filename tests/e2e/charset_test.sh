#!/usr/bin/env bash
# The output follows the locale: in the C locale a whole run (title, record
# screen, a day step, the chart and back) sends no byte above 0x7F, and the
# screens still read; in a UTF-8 locale the mosaic is UTF-8; on the Linux
# console only the glyphs of its fonts and its colours go out.
# Usage: charset_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/lib.sh" "$@"
[ -f "$build_dir/demo/DuvoRead.Cfg" ] || { echo "FAIL: the demo board is not built"; exit 1; }
need_tmux
command -v script > /dev/null || { echo "FAIL: script (bsdutils) not installed"; exit 1; }

pane_shows_text() { pane | grep -F -- "$1" > /dev/null; }
wait_for() {  # text what
    wait_until "$2: '$1' on the screen" pane_shows_text "$1" || { pane; return 1; }
}

# One run in the locale (and TERM), every byte the program wrote kept by
# script(1).
run_through() {  # locale term [sysop name, PC bytes]
    local typescript="$work/typescript.$1.$2"
    tmux_ kill-server 2> /dev/null || true
    cp -r "$build_dir/demo" "$work/board.$1.$2"
    if [ $# -ge 3 ]; then printf 'Night Owl BBS\r\n%s\r\nBOARD\r\n25\r\n' "$3" > "$work/board.$1.$2/DuvoRead.Cfg"; fi
    tmux_ -f /dev/null new-session -d -x 80 -y 25 -s main \
        "cd '$work/board.$1.$2' && env -u LANGUAGE LC_ALL='$1' LANG='$1' TERM='$2' script -qfec '$program' '$typescript'; sleep 60"
    wait_for "Hit [Enter]" "title screen ($1, $2)"
    tmux_ send-keys -t main Enter
    wait_for "Date  --> 03/01/94" "record screen ($1, $2)"
    tmux_ send-keys -t main Enter
    wait_for "Date  --> 03/02/94" "a day step ($1, $2)"
    tmux_ send-keys -t main g
    wait_for "[Enter] Exits" "chart ($1, $2)"
    tmux_ send-keys -t main Enter
    wait_for "Hit [G] to GRAPH." "record screen after the chart ($1, $2)"
    tmux_ send-keys -t main x
    for _ in $(seq 50); do
        if ! tmux_ list-panes -F '#{pane_current_command}' | grep -q script; then break; fi
        sleep 0.1
    done
    echo "$typescript"
}

# The bytes above 0x7F in a file.
high_bytes() { LC_ALL=C tr -d '\000-\177' < "$1" | wc -c; }

typescript=$(run_through C xterm-256color | tail -1)
[ "$(high_bytes "$typescript")" -eq 0 ] || fail "the C locale got $(high_bytes "$typescript") bytes above 0x7F"

typescript=$(run_through C.UTF-8 xterm-256color | tail -1)
[ "$(high_bytes "$typescript")" -gt 0 ] || fail "the UTF-8 locale got no UTF-8 (the mosaic's blocks)"

# Latin-1 (a locale the install script generates): the sysop's PC letters
# and the cent sign as Latin-1 bytes (CP437 0x82 is 0xE9, 0x9B is 0xA2),
# box lines as look-alikes, and no byte 0x80-0x9F, which the PC bytes and
# the UTF-8 of a box line would hold.
typescript=$(run_through en_US.ISO-8859-1 xterm-256color "$(printf 'Ren\x82 \xCD\x9B2J')" | tail -1)
LC_ALL=C grep -q "$(printf 'Ren\xe9 =\xa22J')" "$typescript" || fail "Latin-1: the sysop's name is not 'Ren\xe9 =\xa22J'"
[ "$(LC_ALL=C tr -cd '\200-\237' < "$typescript" | wc -c)" -eq 0 ] || fail "Latin-1: bytes 0x80-0x9F were sent"

# The Linux console: no block element beyond its fonts' full block and
# shades, and no bright background as 100-107.
typescript=$(run_through C.UTF-8 linux | tail -1)
if grep -q -E '[▀▄▌▐▖▗▘▙▚▛▜▝▞▟▁▂▃▅▆▇▉▊▋▍▎▏▔▕]' "$typescript"; then fail "the Linux console got block elements its fonts lack"; fi
if grep -q -E $'\e\\[([0-9;]*;)?10[0-7]m' "$typescript"; then fail "the Linux console got a background of 100-107"; fi

# duvostat in the C locale: the board's PC names as look-alikes, a UTF-8
# file name in a message as \xNN, and nothing above 0x7F either way.
stat_board="$work/stat_board"
cp -r "$build_dir/demo" "$stat_board"
printf 'Caf\x82 \xCD\xCD\x9B2J\r\nA. Sysop\r\nboard\r\n5\r\n' > "$stat_board/DuvoRead.Cfg"
(cd "$stat_board" && LC_ALL=C "$build_dir/duvostat" show > "$work/show.txt" 2>&1) || true
[ "$(high_bytes "$work/show.txt")" -eq 0 ] || fail "duvostat show in the C locale wrote bytes above 0x7F"
grep -q 'Cafe ==c2J' "$work/show.txt" || fail "duvostat show: no look-alike board name in: $(head -2 "$work/show.txt")"
(cd "$stat_board" && LC_ALL=C "$build_dir/duvostat" show "$work/caf$(printf '\xc3\xa9')" > "$work/error.txt" 2>&1) || true
[ "$(high_bytes "$work/error.txt")" -eq 0 ] || fail "a duvostat message in the C locale wrote bytes above 0x7F"
grep -q 'caf\\xC3\\xA9' "$work/error.txt" || fail "duvostat: the file name not escaped in: $(cat "$work/error.txt")"

# The history's commands too, in the C locale and in Latin-1: the board's
# box characters as look-alikes, never their UTF-8 (E2 95 90 for 0xCD, whose
# 0x95 and 0x90 are C1 controls to an 8-bit terminal).
c1_bytes() { LC_ALL=C tr -cd '\200-\237' < "$1" | wc -c; }
printf '\xCD\xCD Caf\x82 \xBA\x9B\xC9\xBB\r\nA. Sysop\r\nboard\r\n5\r\n' > "$stat_board/DuvoRead.Cfg"
for locale in C en_US.ISO-8859-1; do
    export_db="$work/history.$locale.sqlite"
    for run in "collect --db $export_db $stat_board" "history --db $export_db" "history --db $export_db --boards" \
        "history --db $export_db --dat $work/past.$locale.dat"; do
        # shellcheck disable=SC2086 # the words of the run
        LC_ALL=$locale "$build_dir/duvostat" $run > "$work/history.out" 2>&1 || fail "$locale: duvostat $run: $(cat "$work/history.out")"
        [ "$(c1_bytes "$work/history.out")" -eq 0 ] || fail "$locale: duvostat $run wrote C1 bytes: $(head -2 "$work/history.out")"
        if [ "$locale" = C ]; then
            [ "$(high_bytes "$work/history.out")" -eq 0 ] || fail "C: duvostat $run wrote bytes above 0x7F"
        fi
    done
done
LC_ALL=C "$build_dir/duvostat" history --db "$work/history.C.sqlite" --boards | grep -q $'\t== Cafe |c++\t5 days$' ||
    fail "history --boards in C: $(LC_ALL=C "$build_dir/duvostat" history --db "$work/history.C.sqlite" --boards)"

finish "charset e2e"
