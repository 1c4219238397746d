# What the end-to-end scripts share: the terminal program under test, a
# scratch folder removed at the end, a tmux server of the script's own, and
# the count of failed checks. A script sources it after `set -euo pipefail`,
# with its own arguments (BUILD_DIR SOURCE_DIR):
#   source "$(dirname "$0")/lib.sh" "$@"

build_dir=$(cd "$1" && pwd)
program="$build_dir/duvoread"
[ -x "$program" ] || { echo "FAIL: $program not built"; exit 1; }

work=$(mktemp -d)
socket="duvoread-e2e-$$-$RANDOM"
e2e_cleanup() {
    if command -v tmux > /dev/null; then tmux -L "$socket" kill-server 2> /dev/null || true; fi
    rm -rf "$work"
}
trap e2e_cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

need_tmux() { command -v tmux > /dev/null || { echo "FAIL: tmux not installed"; exit 1; }; }
tmux_() { tmux -L "$socket" "$@"; }
pane() { tmux_ capture-pane -p -t main; }
# Whether the pane shows text matching the pattern (grep -E) on some row.
pane_shows() { pane | grep -E -- "$1" > /dev/null; }

# Waits up to ten seconds for the command to succeed; a failed check if it
# never does.
wait_until() {  # description command...
    local description=$1
    shift
    for _ in $(seq 100); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    fail "timed out waiting for $description"
    return 1
}

# Ends the script: how many checks failed, or that all passed.
finish() {  # what
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "$1: all checks passed"
}
