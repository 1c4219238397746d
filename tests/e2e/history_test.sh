#!/usr/bin/env bash
# The history as a sysop sets it up: installed like a package, the daily
# service and timer in place, duvostat collect run on the demo board with
# the default database, then history and report.
#   bash history_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || { echo "FAIL: cmake --install"; exit 1; }
units="$prefix/share/systemd/user"
for unit in duvoread-collect.service duvoread-collect.timer; do
  [ -f "$units/$unit" ] || fail "$unit is not installed"
done
grep -qx "ExecStart=\"$prefix/bin/duvostat\" collect --quiet \${DUVOREAD_BOARD}" "$units/duvoread-collect.service" ||
  fail "the service does not run the installed duvostat: $(grep ExecStart "$units/duvoread-collect.service")"
if command -v systemd-analyze > /dev/null; then
  # Only the man page, which is not where man looks, may be missing.
  problems=$(cd "$units" && systemd-analyze verify ./duvoread-collect.service ./duvoread-collect.timer 2>&1 |
    grep -v "Command 'man " || true)
  [ -z "$problems" ] || fail "systemd-analyze: $problems"
fi

# The demo board, collected as the service collects it: from its folder
# given as an argument, into the default database under XDG_DATA_HOME.
cp -r "$build/demo" "$work/bbs"
export XDG_DATA_HOME="$work/data"
duvostat="$prefix/bin/duvostat"
"$duvostat" collect --quiet "$work/bbs" > "$work/collect.out" 2>&1 || fail "collect: $(cat "$work/collect.out")"
[ ! -s "$work/collect.out" ] || fail "collect --quiet said: $(cat "$work/collect.out")"
database="$XDG_DATA_HOME/duvoread/history.sqlite"
[ -f "$database" ] || fail "no database at $database"
(cd "$work/bbs" && "$duvostat" collect) > "$work/again.out" || fail "second collect"
grep -qx 'Night Owl BBS: 25 days read, 0 new, 0 changed, 25 unchanged' "$work/again.out" ||
  fail "second collect said: $(cat "$work/again.out")"

# The history gives the board's file back byte for byte, and its CSV is
# export's with the calendar day last.
"$duvostat" history --dat "$work/past.dat" > /dev/null || fail "history --dat"
cmp -s "$work/past.dat" "$work/bbs/board/duvo.dat" || fail "the exported DUVO.DAT differs from the board's"
"$duvostat" history --format csv > "$work/history.csv"
"$duvostat" export --format csv "$work/bbs/board/duvo.dat" > "$work/export.csv"
sed 's/,[^,]*\r$/\r/' "$work/history.csv" | cmp -s - "$work/export.csv" || fail "history's CSV is not export's"
[ "$("$duvostat" history --days 7 --format tsv | wc -l)" -eq 8 ] || fail "history --days 7"

# The page, which parses as HTML.
"$duvostat" report "$work/www" || fail "report"
for file in index.html style.css activity-10.png; do [ -s "$work/www/$file" ] || fail "report wrote no $file"; done
if command -v xmllint > /dev/null; then
  xmllint --html --noout "$work/www/index.html" 2> "$work/lint.out" || fail "index.html: $(head -3 "$work/lint.out")"
fi

# Each refusal: one line, its own code, the file untouched.
printf 'not a database\n' > "$work/text.sqlite"
set +e
"$duvostat" collect --db "$work/text.sqlite" "$work/bbs" 2> "$work/refused.err"
status=$?
set -e
[ "$status" -eq 11 ] || fail "a text file as the database: exit $status"
[ "$(wc -l < "$work/refused.err")" -eq 1 ] || fail "more than one line: $(cat "$work/refused.err")"
[ "$(cat "$work/text.sqlite")" = "not a database" ] || fail "the text file was changed"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "history: all checks passed"
