#!/bin/sh
# Review sheets from real screens: runs the built game headless through the scripts in
# tools/gfx/shots on each of the three themes and lays the screenshots out, one sheet per
# theme (screens-theme-N.png), each screen doubled and labelled with its shot's name.
#   review-screens.sh GAME GFXGEN DATA_DIR OUT_DIR ASSET_DIR
set -eu
game=$1 gfxgen=$2 data=$3 out=$4 assets=$5
shots=$(cd "$(dirname "$0")/shots" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
ln -s "$data" "$work/data"
cd "$work"
run() {  # run SCRIPT: one headless game run in the work folder
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ZIBO_SCRIPT=$1 "$game" >/dev/null
}
# a first run writes the default configuration; each theme's runs start from a copy of it
printf 'wait 1\n' >none.txt
run none.txt
mv zibo.cfg base.cfg
for theme in 0 1 2; do
  for s in "$shots"/*.txt; do
    sed "s/^gfx_scheme=.*/gfx_scheme=$theme/" base.cfg >zibo.cfg
    rm -f zibo.hi
    run "$s"
  done
  "$gfxgen" --sheet "$out/screens-theme-$theme.png" 3 2 "$assets" "theme $theme" [0-9][0-9]-*.bmp
  for f in [0-9][0-9]-*.bmp; do mv "$f" "$out/theme-$theme-$f"; done
done
