#!/bin/bash
# The terminal's rooms import one way: the cells and the pixels never reach
# into the mosaic, so either can be read, tested and reused without it.
# Usage: terminal_rooms_test.sh SOURCE_DIR
set -u
source_dir=$1
cd "$source_dir" || exit 1

# Each row: a room, and a folder whose headers it must never include.
rules=(
  "platform/terminal/cells platform/terminal/mosaic/"
  "platform/terminal/pixels platform/terminal/mosaic/"
)

failed=0
for rule in "${rules[@]}"; do
  read -r room forbidden <<<"$rule"
  if [[ ! -d $room ]]; then
    echo "no folder $room" >&2
    failed=1
    continue
  fi
  if found=$(grep -rn "#include \"$forbidden" "$room"); then
    echo "$room includes $forbidden:" >&2
    echo "$found" >&2
    failed=1
  fi
done
exit $failed
