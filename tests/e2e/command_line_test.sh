#!/usr/bin/env bash
# The command line of all four programs, run as a user types it: --help and
# --version write only standard output and end at once; a mistake is one
# line on standard error and exit 64; a board folder runs the viewer as if
# started there. Then the terminal viewer in tmux, started from elsewhere.
# Usage: command_line_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/lib.sh" "$@"
need_tmux

programs=(duvoread duvoread-headless duvostat)
[ -x "$build_dir/duvoread-window" ] && programs+=(duvoread-window)

# Runs a program in an empty folder (so a viewer that started anyway would
# report a missing DuvoRead.Cfg on standard output), with no display and
# nothing on standard input, and sets rc, out and err.
mkdir "$work/empty"
run() {  # program arguments...
    local program=$1
    shift
    rc=0
    (cd "$work/empty" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
        "$build_dir/$program" "$@" < /dev/null > "$work/out" 2> "$work/err") || rc=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}
no_escape_in() {  # name file
    if LC_ALL=C grep -q $'\x1b' "$2"; then fail "$1: an escape byte in $(basename "$2")"; fi
}

for name in "${programs[@]}"; do
    run "$name" --help
    [ "$rc" -eq 0 ] || fail "$name --help: exit code $rc"
    [[ "$out" == Usage:\ $name* ]] || fail "$name --help: standard output does not start with its usage: $out"
    [ -z "$err" ] || fail "$name --help: standard error: $err"
    no_escape_in "$name --help" "$work/out"

    run "$name" --version
    [ "$rc" -eq 0 ] || fail "$name --version: exit code $rc"
    [[ "$out" =~ ^$name\ .*[0-9]+\.[0-9]+ ]] && [ "$(wc -l < "$work/out")" -eq 1 ] ||
        fail "$name --version: expected one line with the name and a version, got: $out"
    [ -z "$err" ] || fail "$name --version: standard error: $err"

    for bad in --bogus -q; do
        run "$name" "$bad"
        [ "$rc" -eq 64 ] || fail "$name $bad: exit code $rc, expected 64"
        [ -z "$out" ] || fail "$name $bad: standard output: $out"
        lines=$(wc -l < "$work/err")
        [ "$lines" -eq 1 ] ||
            fail "$name $bad: expected one line on standard error, got: $err"
    done
done

# A board folder that cannot be entered: one line naming it, exit code 66,
# and nothing of the viewer. A name full of control bytes is shown escaped.
touch "$work/plain-file"
mkdir -m 0 "$work/locked"
hostile=$'evil\e]0;owned\a\e[2J'
viewers=(duvoread)
[ -x "$build_dir/duvoread-window" ] && viewers+=(duvoread-window)
for name in "${viewers[@]}"; do
    for folder in "$work/no-such-folder" "$work/plain-file" "$work/locked" "$hostile"; do
        # root enters a folder with no permissions; that case needs a user.
        [ "$folder" = "$work/locked" ] && [ "$(id -u)" -eq 0 ] && continue
        run "$name" "$folder"
        [ "$rc" -eq 66 ] || fail "$name $folder: exit code $rc, expected 66"
        [ -z "$out" ] || fail "$name $folder: standard output: $out"
        [ "$(wc -l < "$work/err")" -eq 1 ] && [[ "$err" == "$name: cannot enter the board folder "* ]] ||
            fail "$name $folder: expected one line on standard error, got: $err"
        no_escape_in "$name $folder" "$work/err"
    done
done
run duvoread "$hostile"
[[ "$err" == *"'evil\\x1B]0;owned\\x07\\x1B[2J'"* ]] || fail "the hostile folder name is not shown escaped: $err"
run duvoread-headless "$hostile"
[ "$rc" -eq 2 ] && [[ "$err" == *'evil\x1B]0;owned\x07\x1B[2J'* ]] ||
    fail "duvoread-headless with a hostile OUTDIR: exit code $rc, standard error: $err"
no_escape_in "duvoread-headless with a hostile OUTDIR" "$work/err"

# The window with a good board folder and no display gets as far as opening
# its window (exit 1 and its one line); not entering the folder would have
# been a missing DuvoRead.Cfg (exit 2).
if [ -x "$build_dir/duvoread-window" ]; then
    run duvoread-window "$build_dir/demo"
    [ "$rc" -eq 1 ] && [[ "$err" == "duvoread-window: no display"* ]] ||
        fail "duvoread-window DEMO with no display: exit code $rc, standard error: $err"
fi

# The terminal viewer started from another folder on the demo board, with
# the terminal options, as a sysop would.
tmux_ -f /dev/null new-session -d -x 80 -y 25 -s main -c "$work/empty" \
    "env PS1='$ ' bash --norc --noprofile"
tmux_ set-option -g remain-on-exit on > /dev/null
wait_until "the shell prompt" pane_shows '^\$'
for options in "" "--charset=ascii --terminal-palette"; do
    rm -f "$work/rc"
    tmux_ send-keys -t main -l "clear; '$program' $options '$build_dir/demo'; echo \$? > '$work/rc'"
    tmux_ send-keys -t main Enter
    wait_until "the title screen ($options)" pane_shows 'Hit \[Enter\]'
    tmux_ send-keys -t main Enter
    wait_until "the demo board's record screen ($options)" pane_shows 'DUVO Reader!'
    tmux_ send-keys -t main x
    wait_until "the viewer to end ($options)" test -s "$work/rc"
    [ "$(cat "$work/rc")" = 0 ] || fail "duvoread $options DEMO: exit code $(cat "$work/rc") after x"
done
[ "$(tmux_ display-message -p -t main '#{pane_current_path}')" = "$work/empty" ] ||
    fail "the shell's folder changed"

finish "command line"
