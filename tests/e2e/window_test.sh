#!/usr/bin/env bash
# duvoread-window end to end: first with no display at all, then on a
# virtual X display (Xvfb), driven with xdotool and checked by screenshots.
#   bash window_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
program=$build/duvoread-window
check=$build/tests/window_screenshot_check
if [ ! -x "$program" ]; then
  echo "duvoread-window was not built (no SDL2): nothing to test"
  exit 0
fi
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps installs it)"; exit 1; }
done

work=$(mktemp -d)
# The window's remembered board lives here, not in the caller's home.
export XDG_CONFIG_HOME=$work/config
program_pid=
xvfb_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }

"$check" board "$work/board"
mkdir "$work/empty"

# No display: SDL would pick its offscreen driver and show nothing. A file
# error still reports on standard output, and says on standard error why no
# window shows it; with a good board the program says that it has no display.
# Extra arguments are environment settings for the run.
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" "$program" >"$work/out" 2>"$work/err"; }
rc=0; (cd "$work/empty" && no_display) || rc=$?
[ "$rc" -eq 2 ] || fail "missing DuvoRead.Cfg: exit code $rc, expected 2"
grep -q '^Runtime error 002 at ' "$work/out" || fail "missing DuvoRead.Cfg: report not on standard output"
# Then, in words, what failed and where, and how to check the board.
missing_config_words="duvoread-window: the configuration $work/empty/DuvoRead.Cfg cannot be opened: No such file or directory; to check the board: cd '$work/empty' && duvostat check"
[ "$(wc -l <"$work/err")" -eq 2 ] && head -n1 "$work/err" | grep -q '^duvoread-window: no display' &&
  [ "$(tail -n1 "$work/err")" = "$missing_config_words" ] ||
  fail "missing DuvoRead.Cfg: unexpected standard error: $(cat "$work/err")"

# No display, and then one that is named but cannot be reached.
for display in "" "DISPLAY=:987"; do
  rc=0; (cd "$work/board" && no_display $display) || rc=$?
  [ "$rc" -eq 1 ] || fail "no display '$display': exit code $rc, expected 1"
  [ ! -s "$work/out" ] || fail "no display '$display': unexpected standard output: $(cat "$work/out")"
  [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^duvoread-window: no display' "$work/err" ||
    fail "no display '$display': expected one line on standard error, got: $(cat "$work/err")"
done

# A 1920x1080 desktop, so the window opens at its default 1280x960.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n1 "$work/display")
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

window=
start_program() {  # [folder]
  (cd "${1:-$work/board}" && exec "$program" >"$work/out" 2>"$work/err") &
  program_pid=$!
  window=$(timeout 20 xdotool search --sync --pid "$program_pid" --name '^DuvoRead' | head -n1) ||
    fail "no window appeared"
  xdotool windowfocus --sync "$window"
}

# Sets rc to the program's exit code once it has ended.
wait_for_exit() {
  for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  rc=0
  wait "$program_pid" || rc=$?
  program_pid=
}

# Waits until the window shows `screen` exactly, pixel for pixel, as the
# program shows it in `folder`.
expect_screen() {  # screen [folder]
  local screen=$1 folder=${2:-$work/board} message=
  for _ in $(seq 50); do
    if import -window "$window" -depth 8 "ppm:$work/shot.ppm" 2>/dev/null &&
       message=$("$check" expect "$folder" "$work/shot.ppm" "$screen" 2>&1); then
      return 0
    fi
    sleep 0.2
  done
  cp "$work/shot.ppm" "$build/tests/window_test_$screen.ppm" 2>/dev/null || true
  fail "the window does not show the $screen screen: $message (screenshot: tests/window_test_$screen.ppm)"
}

start_program
expect_screen title
size=$(head -c 20 "$work/shot.ppm" | sed -n 2p)
[ "$size" = "1280 960" ] || fail "window is $size, expected 1280 960"
xdotool key Return
expect_screen record
# F11 and F11 again on a desktop with no window manager to carry out the
# full screen: the window is its own size again, the screen whole in it.
xdotool key F11
sleep 0.5
xdotool key F11
expect_screen record
size=$(head -c 20 "$work/shot.ppm" | sed -n 2p)
[ "$size" = "1280 960" ] || fail "after F11 twice the window is $size, expected 1280 960"
xdotool key G
expect_screen chart
xdotool key Return
expect_screen record
xdotool key X
wait_for_exit
[ "$rc" -eq 0 ] || fail "exit code $rc after X, expected 0"
[ ! -s "$work/out" ] || fail "unexpected standard output: $(cat "$work/out")"

# Ctrl-C in the window is Ctrl-Break: exit code 255.
start_program
expect_screen title
xdotool key ctrl+c
wait_for_exit
[ "$rc" -eq 255 ] || fail "exit code $rc after Ctrl-C, expected 255"

# SIGINT from the shell ends the program as it ends any other, rather than
# being turned into a polite window close.
start_program
expect_screen title
kill -INT "$program_pid"
wait_for_exit
[ "$rc" -eq 130 ] || fail "exit code $rc after SIGINT, expected 130 (killed by the signal)"
# Started from a desktop menu in a folder with no DuvoRead.Cfg: the report
# is on the window's own text screen, as DOS wrote it on the PC's, and on
# standard output; the window stays until a key, then the exit code is the
# report's.
start_program "$work/empty"
expect_screen report "$work/empty"
import -window "$window" -depth 8 "png:$build/tests/window_test_report.png" 2>/dev/null || true
kill -0 "$program_pid" 2>/dev/null || fail "the window did not wait with the report"
xdotool key space
wait_for_exit
[ "$rc" -eq 2 ] || fail "missing DuvoRead.Cfg in the window: exit code $rc, expected 2"
grep -q '^Runtime error 002 at 0001:0041\.' "$work/out" || fail "missing DuvoRead.Cfg: report not on standard output"
[ "$(cat "$work/err")" = "$missing_config_words" ] ||
  fail "missing DuvoRead.Cfg in the window: standard error: $(cat "$work/err")"

# The title names the board.
board_name=$(head -n1 "$work/board/DuvoRead.Cfg" | tr -d '\r')
title_is() {  # title
  [ "$(xdotool getwindowname "$window")" = "$1" ] || fail "the window's title is '$(xdotool getwindowname "$window")', expected '$1'"
}

# --remember FOLDER runs in the folder and keeps it; a later start with no
# FOLDER, in a folder with no DuvoRead.Cfg, shows that board.
(cd "$work/empty" && exec "$program" --remember "$work/board" >"$work/out" 2>"$work/err") &
program_pid=$!
window=$(timeout 20 xdotool search --sync --pid "$program_pid" --name '^DuvoRead' | head -n1) ||
  fail "no window appeared for --remember"
expect_screen title
title_is "DuvoRead — $board_name"
xdotool windowfocus --sync "$window"
xdotool key Return
expect_screen record
xdotool key x
wait_for_exit
[ "$rc" -eq 0 ] || fail "--remember: exit code $rc after x, expected 0"
grep -qx "board=$work/board" "$XDG_CONFIG_HOME/duvoread/viewer.conf" ||
  fail "viewer.conf does not name the board: $(cat "$XDG_CONFIG_HOME/duvoread/viewer.conf" 2>&1)"
start_program "$work/empty"
expect_screen title
title_is "DuvoRead — $board_name"
xdotool key Return
expect_screen record
xdotool key x
wait_for_exit
# Where there is a DuvoRead.Cfg it wins, as on the PC.
mkdir "$work/other"
printf 'Other Board\r\nSysop\r\nnowhere\r\n5\r\n' > "$work/other/DuvoRead.Cfg"
start_program "$work/other"
title_is "DuvoRead — Other Board"
wait_for_exit_after_a_key() { xdotool key space; wait_for_exit; }
wait_for_exit_after_a_key
[ "$rc" -eq 3 ] || fail "a folder with its own DuvoRead.Cfg: exit code $rc, expected 3 (its own board folder is missing)"
rm -r "$XDG_CONFIG_HOME"

# The board folder on the command line: run as if started there.
(cd / && exec "$program" "$work/board" >"$work/out" 2>"$work/err") &
program_pid=$!
window=$(timeout 20 xdotool search --sync --pid "$program_pid" --name '^DuvoRead' | head -n1) ||
  fail "no window appeared for duvoread-window FOLDER"
expect_screen title
xdotool windowfocus --sync "$window"
xdotool key Return
expect_screen record
xdotool key x
wait_for_exit
[ "$rc" -eq 0 ] || fail "duvoread-window FOLDER: exit code $rc after x, expected 0"
echo "PASS"
