#!/bin/bash
# Screenshots of every menu moment in all five languages, at 1024 x 800 and 1280 x 720, in both resource
# sets (the large one with a 4096 texture limit, the small one with 2048): one headless run per language,
# size and set, from a fresh install, through the same moments as the screen checks (tests/desktop/menus):
# the title with the daily reward and without, the prepare scene and its items, the hero screen and a locked
# hero, the shop and its redeem prompt, the leaderboard's name prompt and its table without a service, both
# album pages, the settings and the five help pages.
#   desktop/menus/screenshots.sh BUILD_DIR [OUT_DIR]   (OUT_DIR defaults to BUILD_DIR/menu-screenshots)
# Files are named SET-SIZE-LANGUAGE-MOMENT.png. Needs the `zilvo` and `resources` targets built in BUILD_DIR.
set -euo pipefail
build=$(cd "${1:?usage: screenshots.sh BUILD_DIR [OUT_DIR]}" && pwd)
out=${2:-$build/menu-screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# moment|lines that reach it (\n between lines)
moments=(
  "title-daily|wait 3.5"
  "title|tap-frame btn_ok.png\nwait 1"
  "prepare|open prepare\nwait 3.5"
  "prepare-items|tap-frame btn_gogame01a.png\nwait 1.5"
  "info|open info\nwait 3.5"
  "info-locked|tap-frame btn_next.png\nwait 1"
  "shop|open shop\nwait 3.5"
  "shop-redeem|tap-frame shop_itembg03.png\nwait 1"
  "leaderboard-name|open leaderboard\nwait 3.5"
  "leaderboard-offline|tap-frame btn_ok.png\nwait-network\nwait 1"
  "collection|open collection\nwait 3.5"
  "collection-b|tap-frame btn_next2.png\nwait 1"
  "settings|open settings\nwait 3.5"
  "help|open help\nwait 3.5"
  "help-2|tap-frame btn_next2.png\nwait 1"
  "help-3|tap-frame btn_next2.png\nwait 1"
  "help-4|tap-frame btn_next2.png\nwait 1"
  "help-5|tap-frame btn_next2.png\nwait 1"
)
menu_run() {
  local run=$1 size=$2 limit=$3 data=$4 moment
  : > "$work/$run.txt"
  for moment in "${moments[@]}"; do
    printf '%b\nscreenshot %s/%s-%s.png\n' "${moment#*|}" "$out" "$run" "${moment%%|*}" >> "$work/$run.txt"
  done
  "$build/zilvo" --headless --seed 3 --clock 1700000000 --start menu --size "$size" --max-texture "$limit" \
    --resources "$build/resources" --data-dir "$data" --script "$work/$run.txt" > "$work/$run.log" 2>&1 ||
    { cat "$work/$run.log" >&2; exit 1; }
}
source "$(dirname "$0")/../screenshot-runs.sh"
for_each_screenshot_run "$build" "$work" menu_run
ls "$out"/*.png | wc -l
