#!/usr/bin/env bash
# duvoread --door on a telnet connection from a test board
# (door_board.py): the caller's keys come with telnet commands, CR NUL and
# CR LF among them; what goes back is ANSI-BBS in CP437 with every 0xFF
# doubled, and nothing else; the end gives the caller's terminal back. A
# caller who hangs up ends the door at once with 75, a bad drop file with
# 65 and one line naming the file and the line.
# Usage: door_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/lib.sh" "$@"
board_py="$(dirname "$0")/door_board.py"

board="$work/board"
mkdir -p "$board/data"
# 0xFF (a visible character in CP437) in the board's name must go out as
# IAC IAC.
printf 'Night\377Owl\r\nA. Sysop\r\ndata\r\n5\r\n' > "$board/DuvoRead.Cfg"
head -c 1125 < <(seq 100000) > "$board/data/DUVO.DAT"

check_stream() {  # FILE: the door's bytes hold only ANSI-BBS
    python3 - "$1" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
allowed = re.compile(rb"\x1b\[(?:[0-9;]*[HABCDJKm]|\?25[hl])")
# The one question, DA1, first; this caller does not answer it.
if not data.startswith(b"\x1b[c") or data.count(b"\x1b[c") != 1 or b"\x1b[<c" in data:
    sys.exit("DA1 is not the one question, asked first")
rest = allowed.sub(b"", data[3:])
bad = [b for b in rest if b < 0x20 and b not in (0x08, 0x0a, 0x0d)]
if bad or b"\x1b" in rest:
    sys.exit("a byte or sequence beyond ANSI-BBS: %r" % sorted(set(bad))[:5])
if re.search(rb"(?<!\xff)\xff(?!\xff)", rest.replace(b"\xff\xff", b"")):
    sys.exit("an 0xFF not doubled")
if b"\xff\xff" not in data:
    sys.exit("the board's 0xFF is missing")
if b"\xe2\x96" in data:
    sys.exit("UTF-8 block characters instead of CP437")
if not any(b in data for b in (b"\xdb", b"\xdc", b"\xdf")):
    sys.exit("no CP437 block character in the chart")
PY
}

# Title, one Enter as CR NUL (one day, not two), the chart, back with CR LF
# (a telnet command in the middle of it), X.
read -r rc took elapsed mode < <(python3 "$board_py" "$program" "$board" "$work/node1" \
    '\r\x00,g,\r\xff\xfb\x18\n,x' "$work/browse.ans")
[ "$rc" = 0 ] || fail "the door ended with $rc after X"
[ "$mode" = blocking ] || fail "the board's socket was left $mode"
check_stream "$work/browse.ans" || fail "the door's stream"
tail -c 40 "$work/browse.ans" | grep -q $'\e\[0m\e\[?25h' || fail "colours and cursor not given back at the end"

# Hanging up on each screen: the title, the record screen, the chart.
for keys in hangup '\r,hangup' '\r,g,hangup'; do
    read -r rc took elapsed mode < <(python3 "$board_py" "$program" "$board" "$work/node2" "$keys" "$work/hangup.ans")
    [ "$rc" = 75 ] || fail "a hang-up ($keys) ended with $rc, not 75"
    awk -v t="$took" 'BEGIN { exit !(t < 1.0) }' || fail "a hang-up ($keys) took ${took}s to end"
done

within() {  # SECONDS LOW HIGH: LOW <= SECONDS < HIGH
    awk -v t="$1" -v low="$2" -v high="$3" 'BEGIN { exit !(t >= low && t < high) }'
}

# The time limits, with minutes made short: a minute of DUVOREAD_DOOR_MINUTE_MS
# (the notices at 5, 2 and 1 minute left are checked on the screen by
# DoorTime in the unit tests). The door ends when the minutes are out, on
# each screen, and says so on the last row.
read -r rc took elapsed mode < <(DUVOREAD_DOOR_MINUTE_MS=500 python3 "$board_py" "$program" "$board" \
    "$work/node4" '\r,wait' "$work/time.ans" --minutes 6 --idle 0)
[ "$rc" = 79 ] || fail "the time ran out with $rc, not 79"
within "$elapsed" 3.0 4.0 || fail "6 short minutes ended after ${elapsed}s"
[ "$mode" = blocking ] || fail "the board's socket was left $mode after the time ran out"
python3 - "$work/time.ans" <<'PY' || fail "the time's end"
import re, sys
data = open(sys.argv[1], "rb").read()
if not re.search(rb"\x1b\[25H\x1b\[KYour time is up\. Back to the board\.\.\.\x1b\[\?25h$", data):
    sys.exit("the last row does not say the time is up: %r" % data[-80:])
PY
check_stream "$work/time.ans" || fail "the stream as the time runs out"
for keys in wait '\r,wait' '\r,g,wait'; do
    read -r rc took elapsed mode < <(DUVOREAD_DOOR_MINUTE_MS=1000 python3 "$board_py" "$program" "$board" \
        "$work/node5" "$keys" "$work/time2.ans" --minutes 2 --idle 0)
    [ "$rc" = 79 ] || fail "the time ran out ($keys) with $rc, not 79"
    within "$elapsed" 2.0 3.0 || fail "2 short minutes ($keys) ended after ${elapsed}s"
done
# "Unlimited" is a long time, not an overflow into the past.
read -r rc took elapsed mode < <(DUVOREAD_DOOR_MINUTE_MS=1 python3 "$board_py" "$program" "$board" \
    "$work/node6" '\r,sleep:0.5,x' "$work/unlimited.ans" --minutes 99999999999 --idle 0)
[ "$rc" = 0 ] || fail "unlimited minutes ended with $rc, not 0 after X"

# The idle limit counts the caller's keys only: telnet commands (NOP) that
# come after the last key do not hold the door.
read -r rc took elapsed mode < <(DUVOREAD_DOOR_MINUTE_MS=1000 python3 "$board_py" "$program" "$board" \
    "$work/node7" '\r,sleep:0.4,\xff\xf1,sleep:0.4,\xff\xf1' "$work/idle.ans" --idle 1)
[ "$rc" = 80 ] || fail "the idle limit ended with $rc, not 80"
within "$took" 0.0 0.6 || fail "the idle limit ended ${took}s after the last NOP"
grep -q "No key for 1 minute\. Back to the board\.\.\." "$work/idle.ans" || fail "the idle notice"

# A caller who stops reading: day steps fill the line, and half a short
# minute with nothing written ends the door, its socket blocking again. The
# door may still get a few bytes out after the caller's keys stop (the
# kernel makes room in the caller's queue now and then), each of which
# starts the half minute again.
read -r rc took elapsed mode < <(DUVOREAD_DOOR_MINUTE_MS=2000 python3 "$board_py" "$program" "$board" \
    "$work/node8" '\r,stall' "$work/stall.ans")
[ "$rc" = 74 ] || fail "a caller who stopped reading ended the door with $rc, not 74"
within "$took" 0.9 3.0 || fail "a stalled caller ended the door ${took}s after the door stopped taking keys"
[ "$mode" = blocking ] || fail "the board's socket was left $mode after the stall"

# A drop file with a comm type out of range.
mkdir -p "$work/node3"
printf '7\r\n5\r\n' > "$work/node3/door32.sys"
set +e
"$program" --door "$work/node3/door32.sys" "$board" 2> "$work/err" < /dev/null
rc=$?
set -e
[ "$rc" = 65 ] || fail "a bad drop file ended with $rc, not 65"
grep -q "drop file '$work/node3/door32.sys' line 3: the file ends here" "$work/err" || fail "the message: $(cat "$work/err")"

finish "door on a telnet connection"
