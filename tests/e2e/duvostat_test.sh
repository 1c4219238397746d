#!/usr/bin/env bash
# The demo board that duvostat builds from days.tsv, checked by duvostat as
# a sysop would check it: loadable and with no impossible value. (Installing
# duvostat is install_test.sh's.)
#   bash duvostat_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build/demo" && "$build/duvostat" check > "$work/check.out") || fail "demo board: $(cat "$work/check.out")"
grep -qx 'No findings in days 1 to 25.' "$work/check.out" || fail "demo board: $(cat "$work/check.out")"
echo "PASS"
