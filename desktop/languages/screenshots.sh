#!/bin/bash
# Screenshots of the language screen in all five languages, one headless run each.
#   desktop/languages/screenshots.sh BUILD_DIR [OUT_DIR]   (OUT_DIR defaults to BUILD_DIR/languages)
# Needs the `zilvo` and `resources` targets built in BUILD_DIR.
set -euo pipefail
build=$(cd "${1:?usage: screenshots.sh BUILD_DIR [OUT_DIR]}" && pwd)
out=${2:-$build/languages}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
number=0
for code in en my th id vn; do
  printf 'setting int MXGameLanguageKey %d\nwait 0.2\nscreenshot %s/languages_%s.png\nquit\n' \
    "$number" "$out" "$code" > "$work/$code.txt"
  "$build/zilvo" --headless --start languages --resources "$build/resources" --data-dir "$work/data-$code" \
    --script "$work/$code.txt" > "$work/$code.log" 2>&1 || { cat "$work/$code.log" >&2; exit 1; }
  echo "$out/languages_$code.png"
  number=$((number + 1))
done
