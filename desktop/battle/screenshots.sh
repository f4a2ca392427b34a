#!/bin/bash
# Screenshots of the battle's moments (the tutorial's two pages, the wave banner, a running wave just after
# a shot, a kill, a tap while the skill cools down, the super skill, the pause menu, a boss wave, the
# result) in all five languages, at 1024 x 800 and 1280 x 720, in both resource sets, and of the help
# screen's five pages.
#   desktop/battle/screenshots.sh BUILD_DIR [OUT_DIR]   (OUT_DIR defaults to BUILD_DIR/battle-screenshots)
# Files are named SET-SIZE-LANGUAGE-MOMENT.png. Needs the `zilvo` and `resources` targets built in BUILD_DIR.
# The boss wave is played on a resource tree whose first stage is the boss stage, so that it comes at once.
set -euo pipefail
build=$(cd "${1:?usage: screenshots.sh BUILD_DIR [OUT_DIR]}" && pwd)
out=${2:-$build/battle-screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The boss tree: every resource linked, the stages table with the boss stage ("05") renumbered "01".
boss="$work/boss-resources"
mkdir -p "$boss/XML"
for f in "$build"/resources/*; do [ "$(basename "$f")" = XML ] || ln -s "$f" "$boss/"; done
for f in "$build"/resources/XML/*; do [ "$(basename "$f")" = stages.xml ] || ln -s "$f" "$boss/XML/"; done
python3 - "$build/resources/XML/stages.xml" "$boss/XML/stages.xml" <<'PY'
import sys, xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
root = tree.getroot()
stages = root.findall("element")
first = next(s for s in stages if s.findtext("type") == "1")
for s in stages:
    if s is not first:
        root.remove(s)
first.find("id").text = "01"
tree.write(sys.argv[2], encoding="UTF-8", xml_declaration=True)
PY

shot() { printf 'screenshot %s/%s-%s.png\n' "$out" "$1" "$2"; }
battle_run() {
  local run=$1 size=$2 limit=$3 data=$4 page
  local common
  common=(--headless --seed 3 --clock 1700000000 --size "$size" --max-texture "$limit" --data-dir "$data")
  {
    echo "wait 0.5"; shot "$run" tutorial1
    echo "tap 512 400"; echo "wait 0.5"; shot "$run" tutorial2
    echo "tap 512 400"; echo "wait 0.6"; shot "$run" banner
    echo "wait 7"
    for y in 110 170 230 140 200; do echo "tap 600 $y"; echo "wait 0.5"; done
    echo "tap 560 170"; echo "wait 0.12"; shot "$run" running
    echo "wait 0.5"; echo "tap 770 125"; echo "wait 0.15"; shot "$run" kill
    echo "tap 640 360"; echo "wait 0.1"; shot "$run" cooling
    echo "wait 0.3"; echo "tap-frame item_02_icon.png"; echo "wait 0.9"; shot "$run" super
    echo "wait 3"; echo "key back"; echo "wait 0.5"; shot "$run" paused
    echo "key back"; echo "wait 240"; shot "$run" fallen
    echo "wait 12"; shot "$run" result
  } > "$work/$run.txt"
  "$build/zilvo" "${common[@]}" --start battle --resources "$build/resources" --script "$work/$run.txt" \
    > "$work/$run.log" 2>&1 || { cat "$work/$run.log" >&2; exit 1; }
  {
    echo "wait 0.5"; echo "tap 512 400"; echo "wait 0.5"; echo "tap 512 400"; echo "wait 9"; shot "$run" boss
    echo "wait 1"; echo "tap 900 260"; echo "wait 0.1"; shot "$run" boss-hit
  } > "$work/$run-boss.txt"
  "$build/zilvo" "${common[@]}" --start battle --resources "$boss" --script "$work/$run-boss.txt" \
    > "$work/$run-boss.log" 2>&1 || { cat "$work/$run-boss.log" >&2; exit 1; }
  : > "$work/$run-help.txt"
  for page in 1 2 3 4 5; do
    { echo "wait 1"; shot "$run" "help$page"; echo "tap-frame btn_next2.png"; } >> "$work/$run-help.txt"
  done
  sed -i '$d' "$work/$run-help.txt"
  "$build/zilvo" "${common[@]}" --start help --resources "$build/resources" --script "$work/$run-help.txt" \
    > "$work/$run-help.log" 2>&1 || { cat "$work/$run-help.log" >&2; exit 1; }
}
source "$(dirname "$0")/../screenshot-runs.sh"
for_each_screenshot_run "$build" "$work" battle_run
ls "$out"/*.png | wc -l
