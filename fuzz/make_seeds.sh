#!/usr/bin/env bash
# Seed corpora for the fuzz targets, made from the game's built data and its sources.
# Usage: make_seeds.sh BUILD_DIR SOURCE_DIR OUT_DIR
set -euo pipefail
build=$1 src=$2 out=$3
rm -rf "$out"
mkdir -p "$out"/{archive,level,config,highscore,script,picture,effect,module,level_source,effect_source,song_source,picture_source}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for a in gfx sfx maps; do "$build/ksatool" extract "$build/data/$a.ksa" "$tmp/$a" >/dev/null; done
cp "$tmp"/gfx/*.bmp "$out/picture/"
cp "$tmp"/sfx/*.wav "$out/effect/"
cp "$tmp"/sfx/*.mod "$out/module/"
cp "$tmp"/maps/*.zbl "$out/level/"
cp "$build/data/maps.ksa" "$out/archive/"
"$build/ksatool" pack "$out/archive/small.ksa" "$out/effect/select.wav" "$out/level/zibo-001.zbl" >/dev/null
cp "$src/fuzz/seeds/zibo.cfg" "$out/config/"
cp "$src/fuzz/seeds/"*.script "$out/script/"
cp "$src"/assets/levels/normal/zibo-00[1-9].txt "$src"/assets/levels/classic/lev00[1-3].txt "$out/level_source/"
cp "$src"/assets/sfx/*.sfx "$out/effect_source/"
cp "$src"/assets/music/*.song "$out/song_source/"
# A highscore file: six scores, six names.
printf '\x39\x02\0\0\xd5\x01\0\0\x71\x01\0\0\x0d\x01\0\0\xa9\0\0\0\x45\0\0\0ROBOT\0\0ZIBO\0\0\0MARVOK\0ACE\0\0\0\0KID\0\0\0\0MAX\0\0\0\0' >"$out/highscore/table.hi"
# The picture sources, all five in one input, and some alone in their place.
g=$src/assets/gfx
{ cat "$g/glyphs5x7.txt"; printf '%%%%\n'; cat "$g/robot.txt"; printf '%%%%\n'; cat "$g/hero.txt"; printf '%%%%\n'
  cat "$g/palette.txt"; printf '%%%%\n'; cat "$g/places.txt"; } >"$out/picture_source/all.txt"
cp "$g/glyphs5x7.txt" "$out/picture_source/glyphs.txt"
{ printf '%%%%\n'; cat "$g/robot.txt"; } >"$out/picture_source/robot.txt"
