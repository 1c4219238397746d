#!/usr/bin/env bash
# Installing into a prefix and taking it away again, as `make install` and
# `make uninstall` do: the files a package would hold, a desktop entry that
# validates with an icon in every size, manual pages that render without
# warnings, and an uninstall that removes exactly what was installed.
# The schedules of the user guide run as written there: the cron line, with
# cron's environment, and the systemd user units as installed, checked by
# systemd-analyze and their commands run as the user manager would.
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
    share/systemd/user/duvoread-collect.service share/systemd/user/duvoread-collect.timer
    share/systemd/user/duvoread-report.service)
if [ -x "$build_dir/duvoread-window" ]; then
    expected+=(bin/duvoread-window share/man/man1/duvoread-window.1 share/applications/duvoread-window.desktop)
    for size in 16 24 32 48 64 128 256; do
        icon=share/icons/hicolor/${size}x${size}/apps/duvoread-window.png
        expected+=("$icon")
        [ -f "$prefix/$icon" ] && [ "$(identify -format '%w %h' "$prefix/$icon")" = "$size $size" ] ||
            { fail "$icon: not a ${size}x${size} picture: $(identify "$prefix/$icon" 2>&1)"; continue; }
        # Drawn on its own grid, not shrunk from a bigger picture: a few PC
        # colours and no blend of them, a red edge all round, and a row low
        # in the picture that crosses the four bars of the chart.
        pixels=$(convert "$prefix/$icon" -depth 8 txt:- | sed -n 's/^\([0-9]*\),\([0-9]*\): .*#\([0-9A-F]\{6\}\).*/\1 \2 \3/p')
        colours=$(cut -d' ' -f3 <<< "$pixels" | sort -u | wc -l)
        edge=$(awk -v n="$size" '($1 == 0 || $2 == 0 || $1 == n - 1 || $2 == n - 1) && $3 != "AA0000"' <<< "$pixels" | wc -l)
        bars=$(awk -v n="$size" '
            $2 > n / 2 && $1 > 0 && $1 < n - 1 {
                bar = ($3 == "AA0000" || $3 == "FF5555" || $3 == "AA00AA" || $3 == "FF55FF")
                if (bar && !inside[$2]) runs[$2]++
                inside[$2] = bar
            }
            END { for (row in runs) if (runs[row] == 4) { print "yes"; exit } }' <<< "$pixels")
        [ "$colours" -le 8 ] && [ "$edge" -eq 0 ] && [ "$bars" = yes ] ||
            fail "$icon: not the framed chart ($colours colours, $edge edge pixels not red, four bars: ${bars:-no})"
    done
    entry=$prefix/share/applications/duvoread-window.desktop
    desktop-file-validate "$entry" || fail "the desktop entry does not validate"
    grep -qx 'Icon=duvoread-window' "$entry" || fail "the desktop entry names no icon"
fi
if [ -d "$build_dir/web-files" ]; then
    expected+=(share/duvoread/web/index.html share/duvoread/web/duvoread.js share/duvoread/web/duvoread.css)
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

# The units in a prefix that neither the user manager's PATH nor man's
# search path knows: systemd's checker also runs the ExecStart= program's
# lookup and opens the manual page that Documentation= names.
units=$prefix/share/systemd/user
LANG=C systemd-analyze verify "$units"/*.service "$units"/*.timer > "$work/verify.log" 2>&1 ||
    fail "systemd-analyze verify: $(cat "$work/verify.log")"

# A board, a home and a page folder of the test's own, for both schedules.
board=$work/board
cp -r "$build_dir/demo" "$board"
in_cron_environment() { # HOME FOLDER COMMAND: as cron runs a user's line
    (cd "$1" && env -i HOME="$1" LOGNAME=sysop SHELL=/bin/sh PATH=/usr/bin:/bin /bin/sh -c "$2")
}
history_days() { # HOME: the days in that home's default history
    "$prefix/bin/duvostat" history --db "$1/.local/share/duvoread/history.sqlite" --format csv | grep -c '^[0-9]'
}

# The cron line of the user guide, and the same in duvostat(1).
cron_line=$(grep -E '^    [0-9]+ [0-9]+ \* \* \* ' "$source_dir/docs/user-guide.md") ||
    fail "the user guide has no cron line"
[ "$(wc -l <<< "$cron_line")" -eq 1 ] || fail "the user guide has more than one cron line: $cron_line"
cron_line=$(sed 's/^ *//' <<< "$cron_line")
man_cron_line=$(LANG=C MANWIDTH=200 man -l "$source_dir/man/duvostat.1" 2> /dev/null | grep -E '^ *[0-9]+ [0-9]+ \* \* \* ' |
    sed 's/^ *//')
[ "$man_cron_line" = "$cron_line" ] || fail "duvostat(1)'s cron line is not the guide's: $man_cron_line"
command=$(sed -E 's/^([^ ]+ +){5}//' <<< "$cron_line")
command=${command//\/usr\/local/$prefix}
command=${command//\/srv\/bbs/$board}
command=${command//\/var\/www\/bbs-stats/$work/cron-page}
mkdir "$work/cron-home"
output=$(in_cron_environment "$work/cron-home" "$command" 2>&1) || fail "the cron line failed: $command: $output"
[ -z "$output" ] || fail "the cron line said something when all went well (cron would mail it): $output"
[ "$(history_days "$work/cron-home")" -eq 25 ] && [ -s "$work/cron-page/index.html" ] ||
    fail "the cron line did not collect and report: $command"

# The units, run as the user manager runs them: Environment= first, then
# the EnvironmentFile= over it, %h and %E for the home and its .config,
# ${NAME} in ExecStart= for the value as one word. The report runs after
# the collect it requires, and is wanted by it once enabled.
run_unit() { # UNIT HOME
    local unit=$1 home=$2 line name value file command
    local -A environment=()
    while IFS= read -r line; do
        [[ $line == Environment=* ]] || continue
        line=${line#Environment=} && environment[${line%%=*}]=${line#*=}
    done < "$unit"
    while IFS= read -r line; do
        [[ $line == EnvironmentFile=* ]] || continue
        file=${line#EnvironmentFile=} && file=${file#-} && file=${file//%E/$home/.config}
        [ -f "$file" ] || continue
        while IFS='=' read -r name value; do [ -n "$name" ] && environment[$name]=$value; done < "$file"
    done < "$unit"
    command=$(sed -n 's/^ExecStart=//p' "$unit")
    for name in "${!environment[@]}"; do
        value=${environment[$name]//%h/$home}
        command=${command//\$\{$name\}/\"$value\"}
    done
    in_cron_environment "$home" "$command"
}
grep -qx 'Requires=duvoread-collect.service' "$units/duvoread-report.service" &&
    grep -qx 'After=duvoread-collect.service' "$units/duvoread-report.service" &&
    grep -qx 'WantedBy=duvoread-collect.service' "$units/duvoread-report.service" ||
    fail "duvoread-report.service does not follow the collect"
# The guide's schedule.conf, with the test's folders.
home=$work/unit-home
mkdir -p "$home/.config/duvoread"
settings=$(grep -o "printf '%s\\\\n' DUVOREAD_BOARD=[^ ]* DUVOREAD_REPORT=[^ ]*" "$source_dir/docs/user-guide.md") ||
    fail "the user guide does not show schedule.conf"
settings=${settings//\/srv\/bbs/$board}
settings=${settings//\/var\/www\/bbs-stats/$work/unit-page}
(cd "$home" && eval "$settings") > "$home/.config/duvoread/schedule.conf"
run_unit "$units/duvoread-collect.service" "$home" || fail "duvoread-collect.service failed"
run_unit "$units/duvoread-report.service" "$home" || fail "duvoread-report.service failed"
[ "$(history_days "$home")" -eq 25 ] && [ -s "$work/unit-page/index.html" ] ||
    fail "the units did not collect and report with schedule.conf"
# Without schedule.conf, the defaults: ~/bbs and ~/bbs-report.
home=$work/default-home
mkdir -p "$home" && cp -r "$board" "$home/bbs"
run_unit "$units/duvoread-collect.service" "$home" && run_unit "$units/duvoread-report.service" "$home" ||
    fail "the units failed with their defaults"
[ "$(history_days "$home")" -eq 25 ] && [ -s "$home/bbs-report/index.html" ] ||
    fail "the units did not collect ~/bbs and report into ~/bbs-report"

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
