#!/usr/bin/env bash
# Installing like a package, and the demo board that duvostat builds.
#   bash duvostat_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"

expected=(bin/duvoread bin/duvostat share/man/man1/duvoread.1 share/man/man1/duvostat.1)
window=(bin/duvoread-window share/man/man1/duvoread-window.1 share/applications/duvoread-window.desktop)
if [ -x "$build/duvoread-window" ]; then
  expected+=("${window[@]}")
else
  for file in "${window[@]}"; do [ ! -e "$prefix/$file" ] || fail "$file installed without the window program"; done
fi
for file in "${expected[@]}"; do [ -e "$prefix/$file" ] || fail "$file is not installed"; done

# Each page formats without a warning and has a NAME line that man -k finds.
for page in "$prefix"/share/man/man1/*.1; do
  if command -v groff > /dev/null; then
    # UTF-8, and ASCII as man formats it in the C locale.
    warnings=$(groff -t -man -Tutf8 -ww -z "$page" 2>&1; LANG=C groff -t -man -Tascii -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  fi
  if command -v lexgrog > /dev/null; then
    lexgrog "$page" > /dev/null || fail "$(basename "$page") has no NAME line that man -k can read"
  fi
done
if [ -e "$prefix/share/applications/duvoread-window.desktop" ] && command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$prefix/share/applications/duvoread-window.desktop" || fail "the desktop entry is not valid"
fi

# The installed programs run from anywhere: the viewer in an empty folder
# stops with its report for the missing configuration.
"$prefix/bin/duvostat" --help | grep -q '^Usage: duvostat COMMAND' || fail "installed duvostat --help"
set +e
(cd "$work" && "$prefix/bin/duvoread" < /dev/null > "$work/viewer.out" 2>&1)
status=$?
set -e
[ "$status" -eq 2 ] || fail "the installed viewer in an empty folder exited with $status"
grep -q '^Runtime error 002 at ' "$work/viewer.out" || fail "the installed viewer said: $(cat "$work/viewer.out")"

# The demo board is built from days.tsv with duvostat, and is clean.
(cd "$build/demo" && "$prefix/bin/duvostat" check > "$work/check.out") || fail "demo board: $(cat "$work/check.out")"
grep -qx 'No findings in days 1 to 25.' "$work/check.out" || fail "demo board: $(cat "$work/check.out")"
echo "PASS"
