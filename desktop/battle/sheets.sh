#!/bin/bash
# Contact sheets of desktop/battle/screenshots.sh's pictures: one sheet per moment and resource set, the five
# languages across, the two sizes down.   desktop/battle/sheets.sh SHOTS_DIR  (sheets go to SHOTS_DIR/sheets)
set -euo pipefail
cd "${1:?usage: sheets.sh SHOTS_DIR}"
mkdir -p sheets
for m in tutorial1 tutorial2 banner running kill cooling super paused boss boss-hit fallen result help1 help2 help3 help4 help5; do
  for set in 1024 512; do
    montage -label '%t' -pointsize 14 -geometry 480x+4+4 -tile 5x \
      $set-1024x800-{en,my,th,id,vn}-$m.png $set-1280x720-{en,my,th,id,vn}-$m.png sheets/$m-$set.png
  done
done
ls sheets | wc -l
