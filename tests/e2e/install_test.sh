#!/usr/bin/env bash
# Installing into a prefix and taking it away again, as `make install` and
# `make uninstall` do: the files a package would hold, a desktop entry that
# validates with an icon in every size, manual pages that render without
# warnings, and an uninstall that removes exactly what was installed.
# The install is made as a component of its own so that the build's own
# install_manifest.txt (a real `make install`) is left alone.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/lib.sh" "$@"
source_dir=$(cd "$2" && pwd)
prefix=$work/prefix
manifest=$build_dir/install_manifest_Unspecified.txt

# Each page formats without a warning, in UTF-8 and in ASCII as man formats
# it in the C locale, and has a NAME line that man -k finds.
for page in "$source_dir"/man/*.1; do
    warnings=$(groff -t -man -Tutf8 -ww -z "$page" 2>&1; LANG=C groff -t -man -Tascii -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "man/$(basename "$page"): troff warnings: $warnings"
    if command -v lexgrog > /dev/null; then
        lexgrog "$page" > /dev/null || fail "man/$(basename "$page") has no NAME line that man -k can read"
    fi
done

# The record layout in duvoread(1) is 18 lines in a row, as man shows it.
layout=$(LANG=C MANWIDTH=80 man -l "$source_dir/man/duvoread.1" 2> /dev/null |
    sed -n '/^ *Offset  *Width  *Field/,/kbDownloaded/p')
[ "$(grep -c . <<< "$layout")" -eq 18 ] && [ "$(wc -l <<< "$layout")" -eq 18 ] ||
    fail "duvoread(1)'s record layout is not 18 lines in a row: $layout"

cmake --install "$build_dir" --component Unspecified --prefix "$prefix" > "$work/install.log"
expected=(bin/duvoread bin/duvostat share/man/man1/duvoread.1 share/man/man1/duvostat.1
    share/systemd/user/duvoread-collect.service share/systemd/user/duvoread-collect.timer)
if [ -x "$build_dir/duvoread-window" ]; then
    expected+=(bin/duvoread-window share/man/man1/duvoread-window.1 share/applications/duvoread-window.desktop)
    # The icons come with ImageMagick at build time.
    sizes="16 24 32 48 64 128 256"
    [ -d "$build_dir/icons" ] || { echo "no icons were drawn (no ImageMagick): not checked"; sizes=; }
    for size in $sizes; do
        icon=share/icons/hicolor/${size}x${size}/apps/duvoread-window.png
        expected+=("$icon")
        # A square RGBA picture of its size, clear at the sides, whose middle is not.
        [ -f "$prefix/$icon" ] &&
            [ "$(identify -format '%w %h %[channels] %[opaque]' "$prefix/$icon" | tr A-Z a-z)" = "$size $size srgba false" ] &&
            [ "$(convert "$prefix/$icon" -gravity center -crop 2x2+0+0 -format '%[fx:minima.a]' info:)" = 1 ] ||
            fail "$icon: not a ${size}x${size} picture: $(identify "$prefix/$icon" 2>&1)"
    done
    entry=$prefix/share/applications/duvoread-window.desktop
    desktop-file-validate "$entry" || fail "the desktop entry does not validate"
    grep -qx 'Icon=duvoread-window' "$entry" || fail "the desktop entry names no icon"
fi
for file in "${expected[@]}"; do [ -f "$prefix/$file" ] || fail "not installed: $file"; done
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
[ "$installed" = "$(printf '%s\n' "${expected[@]}" | sort)" ] || fail "installed files: $installed"
# The installed programs run from anywhere: the viewer in an empty folder
# stops with its report for the missing configuration.
"$prefix/bin/duvoread" --version | grep -q '^duvoread ' || fail "the installed duvoread does not run"
"$prefix/bin/duvostat" --help | grep -q '^Usage: duvostat COMMAND' || fail "the installed duvostat does not run"
mkdir "$work/empty"
status=0
(cd "$work/empty" && "$prefix/bin/duvoread" < /dev/null > "$work/viewer.out" 2>&1) || status=$?
[ "$status" -eq 2 ] && grep -q '^Runtime error 002 at ' "$work/viewer.out" ||
    fail "the installed viewer in an empty folder exited with $status: $(cat "$work/viewer.out")"

# A prefix other than the install's removes nothing.
if cmake -DMANIFEST="$manifest" -DPREFIX="$work/elsewhere" -P "$source_dir/cmake/Uninstall.cmake" \
    > "$work/uninstall.log" 2>&1; then
    fail "uninstall under the wrong prefix succeeded"
fi
[ "$(cd "$prefix" && find . -type f | wc -l)" -eq "${#expected[@]}" ] || fail "the wrong prefix removed files"

cmake -DMANIFEST="$manifest" -DPREFIX="$prefix" -P "$source_dir/cmake/Uninstall.cmake" > "$work/uninstall.log"
left=$(find "$prefix" -type f)
[ -z "$left" ] || fail "left after uninstall: $left"
[ ! -e "$manifest" ] || fail "the manifest is still there after uninstall"

finish "install"
