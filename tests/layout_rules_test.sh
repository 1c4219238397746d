#!/usr/bin/env bash
# Which room may use which: each row of a table is one rule, checked over the
# sources (what a file includes) or over the build's link graph (what a
# library links, from link_graph.txt that cmake/LinkGraph.cmake writes).
# A new room adds its rows here.
# Usage: layout_rules_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)

# Files in FOLDER never include a header whose path starts with PREFIX.
# FOLDER alone is the files directly in it; FOLDER/** takes its subfolders
# too; a file's own path is that file.
#   FOLDER                     PREFIX
include_rules="
  platform                     platform/host/
  platform                     platform/terminal/
  platform                     platform/window/
  platform                     platform/headless/
  platform/graphics/**         platform/host/
  platform/graphics/**         platform/terminal/
  platform/graphics/**         platform/window/
  platform/graphics/**         platform/headless/
  platform/fonts/**            platform/host/
  platform/fonts/**            platform/terminal/
  platform/fonts/**            platform/window/
  platform/fonts/**            platform/headless/
  platform/window/**           platform/host/
  platform/web/**              platform/host/
  platform/web/**              platform/terminal/
  platform/web/**              platform/headless/
  platform/graphics/fill_style.h       platform/graphics/graphics_
  platform/graphics/fill_style.cpp     platform/graphics/graphics_
  platform/graphics/frame_painter.h    platform/graphics/graphics_
  platform/graphics/frame_painter.cpp  platform/graphics/graphics_
  screens/**                   core/driver.h
  platform/terminal/cells/**   platform/terminal/mosaic/
  platform/terminal/pixels/**  platform/terminal/mosaic/
  programs/duvostat/sheet/**   programs/duvostat/history/
  programs/duvostat/sheet/**   programs/duvostat/report/
"

# TARGET never links a library whose name holds TEXT, directly or through
# another library.
#   TARGET                     TEXT
link_rules="
  core                         png
  screens                      png
  platform                     png
  platform_window              png
  platform_terminal_cells      mosaic
  platform_terminal_pixels     mosaic
  duvostat_sheet               history
  duvostat_sheet               report
  duvostat_sheet               sqlite
"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

sources_in() {  # FOLDER or FOLDER/**
    local folder=$1 depth=(-maxdepth 1)
    if [ -f "$source_dir/$folder" ]; then echo "$source_dir/$folder"; return 0; fi
    if [[ $folder == */'**' ]]; then folder=${folder%/'**'}; depth=(); fi
    [ -d "$source_dir/$folder" ] || { fail "no folder $folder"; return 0; }
    find "$source_dir/$folder" "${depth[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) | sort
}

rules=0
while read -r folder prefix; do
    [ -n "$folder" ] || continue
    rules=$((rules + 1))
    while IFS= read -r file; do
        while IFS= read -r hit; do
            fail "${file#"$source_dir"/}:${hit%%:*} includes ${hit#*:} ($folder never includes $prefix)"
        done < <(grep -n -E "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]$prefix" "$file" \
                     | sed -E 's/^([0-9]+):.*[\"<]([^\">]*)[\">].*/\1:\2/' || true)
    done < <(sources_in "$folder")
done <<< "$include_rules"

graph="$build_dir/link_graph.txt"
[ -f "$graph" ] || { echo "FAIL: $graph is missing (configure with cmake first)"; exit 1; }
while read -r target text; do
    [ -n "$target" ] || continue
    rules=$((rules + 1))
    line=$(grep -E "^$target:" "$graph" || true)
    [ -n "$line" ] || { fail "the link graph has no target $target"; continue; }
    for link in ${line#*:}; do
        if [[ ${link,,} == *"$text"* ]]; then fail "$target links $link ($target never links $text)"; fi
    done
done <<< "$link_rules"

echo "$rules rules checked, $failures broken"
[ "$failures" -eq 0 ]
