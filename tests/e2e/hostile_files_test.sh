#!/usr/bin/env bash
# The terminal program against input files that are not what they should be:
# folders, FIFOs with no writer, devices, files whose reads fail, files that
# are too short, names that lead nowhere. Each run must end at once (never
# block) with its exact error number as the exit code, the one-line report
# and one line in words on standard error, and leave every file as it was: same bytes, same modification and
# change times. Every run is traced (strace -e trace=open,openat): neither
# file is ever opened for writing. CI runs as root, so permission bits would
# prove nothing; the trace does.
# Usage: hostile_files_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/lib.sh" "$@"
command -v strace > /dev/null || { echo "FAIL: strace not installed"; exit 1; }
strace -qq -o /dev/null true || { echo "FAIL: strace cannot trace here (ptrace not permitted)"; exit 1; }
# LeakSanitizer cannot run under ptrace; a sanitized build still checks
# everything else.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# A day table of that many bytes; what they hold does not matter here.
write_table() {  # file bytes
    head -c "$2" < <(seq 100000) > "$1"
}

# Each case builds its board in the current folder: DuvoRead.Cfg naming the
# folder "board", and whatever the case puts in place of the two files.
good_board() {
    printf 'Hostile Board\r\nA. Sysop\r\nboard\r\n5\r\n' > DuvoRead.Cfg
    mkdir -p board
    write_table board/DUVO.DAT 1125
}

# name | exit code | the words on standard error after "duvoread: ", @ for
# the case's folder (none for a good board) | setup (run in the case's folder)
cases=(
    "config missing|2|the configuration @/DuvoRead.Cfg cannot be opened: No such file or directory|good_board; rm DuvoRead.Cfg"
    "config is a folder|5|the configuration @/DuvoRead.Cfg is a folder, not a file|good_board; rm DuvoRead.Cfg; mkdir DuvoRead.Cfg"
    "config is a FIFO with no writer|5|the configuration @/DuvoRead.Cfg is a device, FIFO or socket, not a file|good_board; rm DuvoRead.Cfg; mkfifo DuvoRead.Cfg"
    "config is /dev/full|5|the configuration @/DuvoRead.Cfg is a device, FIFO or socket, not a file|good_board; ln -sf /dev/full DuvoRead.Cfg"
    "config is /dev/zero (endless)|5|the configuration @/DuvoRead.Cfg is a device, FIFO or socket, not a file|good_board; ln -sf /dev/zero DuvoRead.Cfg"
    "config read fails (EIO)|162|the configuration @/DuvoRead.Cfg cannot be read: Input/output error|good_board; ln -sf /proc/self/mem DuvoRead.Cfg"
    "config day count 12a|106|the configuration @/DuvoRead.Cfg has a number of days (its fourth line) that is not a number|good_board; printf 'B\r\nS\r\nboard\r\n12a\r\n' > DuvoRead.Cfg"
    "table missing|2|the day table @/board/DUVO.DAT cannot be opened: No such file or directory|good_board; rm board/DUVO.DAT"
    "table folder missing|3|the day table @/board/DUVO.DAT cannot be opened: No such file or directory|good_board; rm -r board"
    "table folder is a file|3|the day table @/board/DUVO.DAT cannot be opened: Not a directory|good_board; mv board/DUVO.DAT board.file; rmdir board; mv board.file board"
    "table name loops|3|the day table @/board/DUVO.DAT cannot be opened: Too many levels of symbolic links|good_board; rm board/DUVO.DAT; ln -s loop board/DUVO.DAT; ln -s DUVO.DAT board/loop"
    "table is a folder|5|the day table @/board/DUVO.DAT is a folder, not a file|good_board; rm board/DUVO.DAT; mkdir board/DUVO.DAT"
    "table is a FIFO with no writer|5|the day table @/board/DUVO.DAT is a device, FIFO or socket, not a file|good_board; rm board/DUVO.DAT; mkfifo board/DUVO.DAT"
    "table is /dev/full|5|the day table @/board/DUVO.DAT is a device, FIFO or socket, not a file|good_board; ln -sf /dev/full board/DUVO.DAT"
    "table is /dev/zero|5|the day table @/board/DUVO.DAT is a device, FIFO or socket, not a file|good_board; ln -sf /dev/zero board/DUVO.DAT"
    "table read fails (EIO)|162|the day table @/board/DUVO.DAT cannot be read: Input/output error|good_board; ln -sf /proc/self/mem board/DUVO.DAT"
    "table empty|100|the day table @/board/DUVO.DAT holds 0 bytes, fewer than the 1125 of 25 days|good_board; : > board/DUVO.DAT"
    "table of 1124 bytes|100|the day table @/board/DUVO.DAT holds 1124 bytes, fewer than the 1125 of 25 days|good_board; write_table board/DUVO.DAT 1124"
    "table of 5000 bytes|0||good_board; write_table board/DUVO.DAT 5000"
    "good board|0||good_board"
)

# Every entry under the folder with its size, mode and times, and the bytes
# of every regular file.
snapshot() {  # folder
    (cd "$1" && find . -printf '%p %y %s %m %T@ %C@\n' | sort &&
        find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
}

# The viewer's keys when it gets that far: Enter on the title, G, Enter on
# the chart, X. From a pipe a line feed is Enter.
keys=$'\ng\nx'

run_case() {  # name expected words setup [command prefix...]
    local name=$1 expected=$2 words=$3 setup=$4
    shift 4
    local dir="$work/case$((++case_number))"
    mkdir "$dir"
    (cd "$dir" && eval "$setup")
    local before after rc=0
    before=$(snapshot "$dir")
    (cd "$dir" && printf '%s' "$keys" | timeout 20 strace -f -qq -e trace=open,openat -o "$work/trace" \
        "$@" "$program" > "$work/out" 2> "$work/err") || rc=$?
    after=$(snapshot "$dir")

    if [ "$rc" -eq 124 ]; then
        fail "$name: still running after 20 s (blocked)"
        return
    fi
    [ "$rc" -eq "$expected" ] || fail "$name: exit code $rc, expected $expected"
    # After the terminal is given back, one line in words: the program, the
    # file's full name, the reason, and how to check the board.
    local line=""
    if [ -n "$words" ]; then
        line="duvoread: ${words//@/$dir}; to check the board: cd '$dir' && duvostat check"
    fi
    [ "$(cat "$work/err")" = "$line" ] || fail "$name: standard error: $(head -c 400 "$work/err"), expected: $line"
    if [ "$expected" -ne 0 ]; then
        # The report alone: "Runtime error NNN at SSSS:OOOO." CR LF.
        local pattern
        pattern=$(printf '^Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\\.\r$' "$expected")
        if ! LC_ALL=C grep -qaE "$pattern" "$work/out" || [ "$(wc -c < "$work/out")" -ne 33 ]; then
            fail "$name: report: $(od -c "$work/out" | head -3)"
        fi
    fi
    [ "$before" = "$after" ] || fail "$name: files changed: $(diff <(echo "$before") <(echo "$after") | head -5)"
    local writes
    writes=$(grep -E '(DuvoRead\.Cfg|DUVO\.DAT)"' "$work/trace" | grep -E 'O_(WRONLY|RDWR|CREAT|TRUNC|APPEND)' || true)
    [ -z "$writes" ] || fail "$name: opened for writing: $writes"
    traced_opens=$(grep -cE '(DuvoRead\.Cfg|DUVO\.DAT)", O_RDONLY' "$work/trace" || true)
}

case_number=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name expected words setup <<< "$entry"
    run_case "$name" "$expected" "$words" "$setup"
    if [ "$name" = "good board" ] && [ "$traced_opens" -ne 2 ]; then
        fail "good board: the trace shows $traced_opens read-only opens of the two files, expected 2"
    fi
done

# Files in procfs report a size of 0 yet have bytes: the viewer reads what is
# there. Here each file in turn is the process's own environment, so its
# first line is the sanitizer setting, which does not matter.
config=$'CONFIG=Board\r\nSysop\r\nboard\r\n5\r\n'
table="TABLE=$(printf 'T%.0s' $(seq 1200))"
run_case "config in procfs (size 0)" 0 "" "good_board; ln -sf /proc/self/environ DuvoRead.Cfg" \
    env -i "ASAN_OPTIONS=$ASAN_OPTIONS" "$config"
run_case "table in procfs (size 0)" 0 "" "good_board; ln -sf /proc/self/environ board/DUVO.DAT" \
    env -i "ASAN_OPTIONS=$ASAN_OPTIONS" "$table"

finish "hostile files e2e"
