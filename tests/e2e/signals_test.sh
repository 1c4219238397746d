#!/usr/bin/env bash
# The signals that end the viewer, in a real terminal (tmux): SIGHUP (the SSH
# link dropped), SIGTERM, SIGQUIT and SIGUSR1 (one of those whose default
# action ends a program that gives it no meaning), each in every state the
# program waits in: the title screen, the line editor with text typed, the record screen
# and the chart. Each must give the terminal back (the `stty -g` modes as
# they were before the run, colours reset) and still end the program by that
# signal, so the shell sees what ended it. Ctrl-Z, which arrives as a byte in
# raw mode, is a key as on a PC and suspends nothing; a SIGTSTP from outside
# gives the terminal back while the program is stopped.
# Usage: signals_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/lib.sh" "$@"
need_tmux

board="$work/board"
mkdir -p "$board/data"
printf 'Signal Board\r\nA. Sysop\r\ndata\r\n5\r\n' > "$board/DuvoRead.Cfg"
head -c 1125 < <(seq 100000) > "$board/data/DUVO.DAT"
# The program runs as a foreground command with its own pid on record (an
# asynchronous one would start with SIGINT and SIGQUIT ignored); the shell
# then keeps its exit status and the modes after it.
cat > "$board/run.sh" <<SH
ulimit -c 0
stty -g > before
sh -c 'echo \$\$ > pid; exec "\$0"' "$program"
echo \$? > rc
stty -g > after
echo AFTER-RUN
SH

pane_differs() { [ "$(tmux_ capture-pane -p -e -t main)" != "$1" ]; }

tmux_ -f /dev/null new-session -d -x 80 -y 25 -s main -c "$board" "env PS1='$ ' bash --norc --noprofile"
wait_until "the shell" pane_shows '^\$'

start_program() {
    rm -f "$board/pid" "$board/rc" "$board/after"
    tmux_ send-keys -t main -l "clear; sh run.sh"
    tmux_ send-keys -t main Enter
    wait_until "the program's pid" test -s "$board/pid"
}

# Each state is reached from the start of the program.
enter_title() { wait_until "the title screen" pane_shows 'Hit \[Enter\]'; }
enter_record() {
    enter_title || return 1
    tmux_ send-keys -t main Enter
    wait_until "the record screen" pane_shows '^DUVO Reader!  Version 1\.0'
}
enter_chart() {
    enter_record || return 1
    tmux_ send-keys -t main g
    wait_until "the chart" pane_shows '\[Enter\] Exits'
}
# The line editor with text in it: on the chart, where the echo shows (on
# the title screen it is black on black).
enter_line_editor() {
    enter_chart || return 1
    local chart
    chart=$(tmux_ capture-pane -p -e -t main)
    tmux_ send-keys -t main -l "abc"
    wait_until "the typed text's echo" pane_differs "$chart"
}

# The line the shell printed after the run, as tmux holds it with its
# attributes: without the colour reset it would carry the program's last
# colours.
after_run_line() { tmux_ capture-pane -p -e -t main | grep -a 'AFTER-RUN'; }

# Whether the text after `prefix` (tmux's SGR sequences and cells) is in the
# terminal's default colours.
default_colours_after() {  # prefix
    local foreground=default background=default code
    for code in $(printf '%s' "$1" | grep -aoE $'\e\\[[0-9;]*m' | tr -d $'\e[m' | tr ';' ' ' | sed 's/^$/0/'); do
        case "$code" in
            0) foreground=default background=default ;;
            39) foreground=default ;;
            49) background=default ;;
            3[0-8] | 9[0-7]) foreground=$code ;;
            4[0-8] | 10[0-7]) background=$code ;;
        esac
    done
    [ "$foreground" = default ] && [ "$background" = default ]
}

for signal in HUP TERM QUIT USR1; do
    signal_number=$(kill -l "$signal")
    for state in title record chart line_editor; do
        what="SIG$signal on the $state"
        start_program || continue
        if ! "enter_$state"; then
            kill -KILL "$(cat "$board/pid")" 2> /dev/null || true
            wait_until "the shell after $what" test -s "$board/after"
            continue
        fi
        kill -"$signal" "$(cat "$board/pid")"
        wait_until "the end after $what" test -s "$board/after" || continue
        rc=$(cat "$board/rc")
        [ "$rc" -eq $((128 + signal_number)) ] || fail "$what: exit status $rc, expected $((128 + signal_number))"
        [ "$(cat "$board/after")" = "$(cat "$board/before")" ] ||
            fail "$what: terminal modes $(cat "$board/after"), expected $(cat "$board/before")"
        wait_until "the shell's line after $what" after_run_line > /dev/null
        line=$(after_run_line || true)
        default_colours_after "${line%%AFTER-RUN*}" || fail "$what: colours not reset: $(printf '%q' "$line")"
    done
done

# Ctrl-Z on the record screen is a key: the next day shows and the program
# is still there for X.
start_program
if enter_record; then
    day1=$(pane | sed -n 4p)
    tmux_ send-keys -t main C-z
    wait_until "the next day after Ctrl-Z" eval '[ "$(pane | sed -n 4p)" != "$day1" ]'
    tmux_ send-keys -t main x
    wait_until "the end after X" test -s "$board/after"
    [ "$(cat "$board/rc")" = 0 ] || fail "Ctrl-Z then X: exit status $(cat "$board/rc"), expected 0"
fi

# Stopped from outside (SIGTSTP) on the record screen, the program gives the
# terminal back first: while it is stopped, the modes are those from before
# the run. Continued, it takes the terminal again, paints its screen anew
# over what was shown meanwhile, and the keys still work.
stopped() { [ "$(awk '{print $3}' "/proc/$1/stat" 2> /dev/null)" = T ]; }
start_program
if enter_record; then
    pid=$(cat "$board/pid")
    tty=$(tmux_ display -p -t main '#{pane_tty}')
    kill -TSTP "$pid"
    if wait_until "the stop" stopped "$pid"; then
        [ "$(stty -g -F "$tty")" = "$(cat "$board/before")" ] ||
            fail "stopped: terminal modes $(stty -g -F "$tty"), expected $(cat "$board/before")"
        printf '\033[2J\033[Hshown while stopped' > "$tty"
        wait_until "the text shown while stopped" pane_shows 'shown while stopped'
        kill -CONT "$pid"
        wait_until "the repaint after SIGCONT" pane_shows '^DUVO Reader!  Version 1\.0'
        pane_shows 'shown while stopped' && fail "continued: the screen was not painted anew"
        day1=$(pane | sed -n 4p)
        tmux_ send-keys -t main Enter
        wait_until "the next day after the stop" eval '[ "$(pane | sed -n 4p)" != "$day1" ]'
    fi
    kill -CONT "$pid" 2> /dev/null || true
    tmux_ send-keys -t main x
    wait_until "the end after the stop" test -s "$board/after"
    [ "$(cat "$board/rc")" = 0 ] || fail "stop, continue, X: exit status $(cat "$board/rc"), expected 0"
    [ "$(cat "$board/after")" = "$(cat "$board/before")" ] ||
        fail "stop, continue, X: terminal modes $(cat "$board/after"), expected $(cat "$board/before")"
fi

# Stream mode whose output's reader goes away while SIGPIPE is ignored
# (`trap '' PIPE` in the parent): the failed write ends the program with
# exit code 74 instead of reading keys for ever.
(
    cd "$board"
    trap '' PIPE
    set +o pipefail
    yes 2> /dev/null | timeout 10 "$program" | head -c1 > /dev/null
    echo "${PIPESTATUS[1]}" > pipe_rc
)
[ "$(cat "$board/pipe_rc")" = 74 ] || fail "SIGPIPE ignored, reader gone: exit status $(cat "$board/pipe_rc"), expected 74"

finish "signals e2e"
