#!/usr/bin/env bash
# How the report puts its site in place, seen through its system calls:
#   - each file is flushed to the disk before it is renamed over its name,
#     and the folder is flushed after the last rename, so a power cut
#     leaves the old site or the new one;
#   - a report killed at any of its writes, renames or removals leaves each
#     file whole, the old one or the new one, and the next report cleans up
#     what it had staged and writes the new site exactly, though the pages
#     it keeps from its record are not made again.
# The kills are strace's own (inject=...:signal=SIGKILL:when=N), so every
# point is reached on every machine, however fast.
#   bash report_folder_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
duvostat="$build/duvostat"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
command -v strace > /dev/null || { echo "FAIL: strace not installed"; exit 1; }
strace -qq -o /dev/null true || { echo "FAIL: strace cannot trace here (ptrace not permitted)"; exit 1; }

# The demo board collected (the old site), then one of its days changed and
# collected again (the new site).
cp -r "$build/demo" "$work/bbs"
db="$work/history.sqlite"
"$duvostat" collect --quiet --db "$db" "$work/bbs"
"$duvostat" report "$work/old" --db "$db"
cp "$db" "$work/old.sqlite"
# Day 1's calls (offset 21 of the record) become 12345.
printf '\x39\x30' | dd of="$work/bbs/board/duvo.dat" bs=1 seek=21 conv=notrunc status=none
"$duvostat" collect --quiet --db "$db" "$work/bbs"
"$duvostat" report "$work/new" --db "$db"
changed=0
for file in "$work/new"/*; do cmp -s "$file" "$work/old/$(basename "$file")" || changed=$((changed + 1)); done
[ "$changed" -ge 5 ] || fail "only $changed files differ between the old site and the new"

# ---- Durability: flushed before renamed, the folder flushed after.
cp -a "$work/old" "$work/site"
# A leak check cannot run under ptrace; the sanitized build's other runs do it.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -e trace=openat,fsync,fdatasync,rename,renameat,renameat2,unlinkat -o "$work/trace" \
    "$duvostat" report "$work/site" --db "$db"
# A call that another thread's call cut in two (<unfinished ...>, then
# <... resumed>) made one line again.
awk '/ <unfinished \.\.\.>$/ { pid = $1; sub(/ <unfinished \.\.\.>$/, ""); pending[pid] = $0; next }
     /^[0-9]+ +<\.\.\. [a-z0-9_]+ resumed>/ {
         pid = $1; rest = $0; sub(/^[0-9]+ +<\.\.\. [a-z0-9_]+ resumed>/, "", rest); print pending[pid] rest; next }
     { print }' "$work/trace" > "$work/trace.joined"
mv "$work/trace.joined" "$work/trace"
awk -v site="$work/site" '
    # The folder: opened by its path; the staged files: opened in it.
    /^[0-9]+ +openat\(AT_FDCWD, "/ && index($0, "\"" site "\"") && / = [0-9]+$/ { folder = $NF }
    /openat\([0-9]+, "\.[^"]*\.new", O_WRONLY/ && / = [0-9]+$/ {
        split($0, parts, "\""); staged[$NF] = parts[2]; flushed[parts[2]] = 0
    }
    /fsync\([0-9]+\) += 0$/ {
        fd = $0; sub(/.*fsync\(/, "", fd); sub(/\).*/, "", fd)
        if (fd in staged) flushed[staged[fd]] = 1
        if (fd == folder) folderFlushedAfterRename = renamed > 0
    }
    /renameat2?\(/ && / = 0$/ {
        split($0, parts, "\""); ++renamed; folderFlushedAfterRename = 0
        if (!flushed[parts[2]]) { print "renamed before it was flushed: " parts[2]; bad = 1 }
    }
    END {
        if (renamed < 5) { print "only " renamed " renames"; bad = 1 }
        if (!folderFlushedAfterRename) { print "the folder is not flushed after the last rename"; bad = 1 }
        exit bad
    }' "$work/trace" > "$work/durability" || fail "durability: $(cat "$work/durability")"

# ---- Killed at each kind of step: each file old or new, never cut.
renames=$(grep -c 'renameat' "$work/trace" || true)
writes=$(grep -c '^[0-9]* *openat([0-9]*, "\.' "$work/trace" || true)
[ "$renames" -gt 0 ] && [ "$writes" -gt 0 ] || fail "no renames or staged files traced"
# The site is the old history's, written there by a report, so that the
# report killed is one that keeps the pages its record says are unchanged.
kill_at() {  # syscall N
    rm -rf "$work/site"
    "$duvostat" report "$work/site" --db "$work/old.sqlite"
    # In a subshell of its own, which says nothing of the kill.
    (strace -f -qq -o /dev/null -e trace="$1" -e inject="$1":signal=SIGKILL:when="$2" \
        "$duvostat" report "$work/site" --db "$db" > /dev/null 2>&1 || true) 2> /dev/null
    for file in "$work/site"/*; do
        name=$(basename "$file")
        if ! cmp -s "$file" "$work/new/$name" && ! cmp -s "$file" "$work/old/$name"; then
            fail "killed at $1 $2: $name is neither the old file nor the new"
        fi
    done
    "$duvostat" report "$work/site" --db "$db" > "$work/after" 2>&1 || fail "the report after a kill at $1 $2: $(cat "$work/after")"
    # The record of the pages names each file's inode, which is the folder's own.
    diff -r -x .report-pages "$work/site" "$work/new" > "$work/diff" 2>&1 || fail "after a kill at $1 $2 the site is not the new one: $(head -3 "$work/diff")"
}
points=0
for n in 1 2 $((writes / 2)) $((writes - 1)) "$writes"; do kill_at write "$n"; points=$((points + 1)); done
for n in 1 2 $((renames / 2)) "$renames"; do kill_at renameat "$n"; points=$((points + 1)); done
kill_at fsync 1; kill_at unlinkat 1
points=$((points + 2))

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "report_folder_test: all checks passed ($points kill points, $renames renames traced)"
