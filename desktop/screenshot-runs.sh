# Sourced by the screenshot scripts: runs a function once for every resource set (the large one with a 4096
# texture limit, the small one with 2048), size (1024 x 800, 1280 x 720) and language (en my th id vn), each
# run on a fresh data directory whose language is already stored.
#   for_each_screenshot_run BUILD_DIR WORK_DIR FUNCTION
# FUNCTION is called with: RUN (SET-SIZE-LANGUAGE, the files' prefix), SIZE, TEXTURE_LIMIT, DATA_DIR.
for_each_screenshot_run() {
  local build=$1 work=$2 each=$3 set dir limit size code number run data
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
        "$each" "$run" "$size" "$limit" "$data"
        number=$((number + 1))
      done
    done
  done
}
