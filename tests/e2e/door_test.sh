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
rest = allowed.sub(b"", data)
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
read -r rc took < <(python3 "$board_py" "$program" "$board" "$work/node1" \
    '\r\x00,g,\r\xff\xfb\x18\n,x' "$work/browse.ans")
[ "$rc" = 0 ] || fail "the door ended with $rc after X"
check_stream "$work/browse.ans" || fail "the door's stream"
tail -c 40 "$work/browse.ans" | grep -q $'\e\[0m\e\[?25h' || fail "colours and cursor not given back at the end"

# Hanging up on each screen: the title, the record screen, the chart.
for keys in hangup '\r,hangup' '\r,g,hangup'; do
    read -r rc took < <(python3 "$board_py" "$program" "$board" "$work/node2" "$keys" "$work/hangup.ans")
    [ "$rc" = 75 ] || fail "a hang-up ($keys) ended with $rc, not 75"
    awk -v t="$took" 'BEGIN { exit !(t < 1.0) }' || fail "a hang-up ($keys) took ${took}s to end"
done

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
