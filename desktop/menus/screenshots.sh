#!/bin/bash
# Screenshots of every menu screen in all five languages, at 1024 x 800 and 1280 x 720, in both resource
# sets (the large one with a 4096 texture limit, the small one with 2048): one headless run per language,
# size and set, each visiting every screen.
#   desktop/menus/screenshots.sh BUILD_DIR [OUT_DIR]   (OUT_DIR defaults to BUILD_DIR/menu-screenshots)
# Files are named SET-SIZE-LANGUAGE-SCREEN.png. Needs the `zilvo` and `resources` targets built in BUILD_DIR.
set -euo pipefail
build=$(cd "${1:?usage: screenshots.sh BUILD_DIR [OUT_DIR]}" && pwd)
out=${2:-$build/menu-screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
screens="menu prepare info shop leaderboard collection settings help"
for set in 1024:4096 512:2048; do
  dir=${set%%:*}
  limit=${set##*:}
  for size in 1024x800 1280x720; do
    number=0
    for code in en my th id vn; do
      run="$dir-$size-$code"
      data="$work/data-$run"
      printf 'setting int MXGameLanguageKey %d\nquit\n' "$number" > "$work/$run-store.txt"
      "$build/zilvo" --headless --start sample --data-dir "$data" --script "$work/$run-store.txt" \
        > "$work/$run.log" 2>&1 || { cat "$work/$run.log" >&2; exit 1; }
      : > "$work/$run.txt"
      for screen in $screens; do
        printf 'open %s\nwait 3.5\nscreenshot %s/%s-%s.png\n' "$screen" "$out" "$run" "$screen" >> "$work/$run.txt"
      done
      "$build/zilvo" --headless --start menu --size "$size" --max-texture "$limit" --resources "$build/resources" \
        --data-dir "$data" --script "$work/$run.txt" > "$work/$run.log" 2>&1 || { cat "$work/$run.log" >&2; exit 1; }
      number=$((number + 1))
    done
  done
done
ls "$out"/*.png | wc -l
