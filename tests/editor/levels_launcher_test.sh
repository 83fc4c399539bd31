#!/usr/bin/env bash
# zibo --levels DIR on an installed tree (a prefix and folders with blanks in them): the pack
# is built into a folder of its own in the player's folder, the game plays its level 1, the
# installed archives are linked and untouched, the pack keeps its own highscores and last
# password while the settings are shared, only numbered files are levels, pack.txt names the
# pack, and a broken pack is refused before the game starts.
# Usage: levels_launcher_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
# shellcheck source=tests/install/common.sh
. "$(dirname "$0")/../install/common.sh"

dest="$tmp/dest dir"
DESTDIR="$dest" cmake --install "$build" --prefix "/opt/my games" >/dev/null
root="$dest/opt/my games"
[ -x "$root/bin/zibo-edit" ] || fail "zibo-edit is not installed"
[ -s "$root/share/man/man6/zibo-edit.6" ] || fail "the zibo-edit man page is not installed"
data=$(cd "$root/share/zibo/data" && pwd -P)
sum_before=$(cat "$data"/*.ksa | cksum)

levels="$tmp/my levels"
mkdir -p "$levels"
row_level() {  # row_level FILE TITLE: a row of three tiles to the right of the start
  {
    echo "title: $2"
    echo "grid:"
    echo "S111#..............."
    for _ in $(seq 11); do echo "...................."; done
  } >"$levels/$1"
}
row_level "01 row.txt" "Pack Row"
row_level "02 row.txt" "Pack Row Two"
echo "My pack, have fun" >"$levels/README.txt"  # not a level
printf 'name: Tiny Rows\nauthor: Kim\n' >"$levels/pack.txt"

home="$tmp/home dir"
# The normal game's settings and last password, as a player leaves them.
play "$root/bin/zibo" ZIBO_HOME="$home"
sed -i 's/^mus_volume=.*/mus_volume=40/; s/^last_pw=.*/last_pw=DUSA/' "$home/zibo.cfg"
play "$root/bin/zibo" ZIBO_HOME="$home" -- --levels "$levels"
played_level_1 "pack"
grep -q ' level 1 lives 3 score 0 tiles 3 ' "$tmp/trace.txt" || fail "level 1 is not the pack's: $(grep ' level 1 ' "$tmp/trace.txt")"
grep -q 'playing the pack Tiny Rows by Kim, 2 levels' "$tmp/out.txt" || fail "the pack is not named: $(cat "$tmp/out.txt")"
grep -q 'README.txt is not a level' "$tmp/err.txt" || fail "README.txt: $(cat "$tmp/err.txt")"
pack=$(echo "$home"/packs/my_levels-*)
[ -d "$pack" ] || fail "no folder of the pack's own under $home/packs"
[ -f "$pack/data/maps.ksa" ] || fail "no pack archive in the pack's folder"
for a in gfx sfx; do
  [ "$(readlink "$pack/data/$a.ksa")" = "$data/$a.ksa" ] || fail "$a.ksa is not a link to the installed one"
done
[ -f "$pack/zibo.hi" ] && [ ! -L "$pack/zibo.hi" ] || fail "the pack has no highscores of its own"
[ -f "$pack/zibo.cfg" ] && [ ! -L "$pack/zibo.cfg" ] || fail "the pack has no settings file of its own"
grep -qx 'mus_volume=40' "$pack/zibo.cfg" || fail "the settings are not shared with the pack"
grep -qx 'last_pw=DUSA' "$pack/zibo.cfg" && fail "the normal game's password leaked into the pack"
grep -qx 'last_pw=DUSA' "$home/zibo.cfg" || fail "the pack changed the normal game's password: $(cat "$home/zibo.cfg")"
[ "$(cat "$data"/*.ksa | cksum)" = "$sum_before" ] || fail "the installed archives changed"

# The music volume raised on SETTINGS while in the pack reaches the normal game; the
# passwords stay apart.
sed -i 's/^last_pw=.*/last_pw=MIRA/' "$pack/zibo.cfg"
level_script=$script
script="$tmp/settings.txt"
printf '%s\n' 'wait 196' 'key return' 'wait 20' 'key up' 'wait 1' 'key up' 'wait 1' 'key return' 'wait 3' \
  'key return' 'wait 2' 'key d' 'wait 5' >"$script"
play "$root/bin/zibo" ZIBO_HOME="$home" -- --levels "$levels"
grep -q 'screen settings' "$tmp/trace.txt" || fail "the settings were not opened"
script=$level_script
grep -qx 'mus_volume=50' "$home/zibo.cfg" || fail "a setting changed in the pack did not come back: $(cat "$home/zibo.cfg")"
grep -qx 'last_pw=DUSA' "$home/zibo.cfg" || fail "the normal game's password changed"
grep -qx 'last_pw=MIRA' "$pack/zibo.cfg" || fail "the pack lost its own password"

# The normal game in the same folder still plays the shipped level 1 (11 tiles).
play "$root/bin/zibo" ZIBO_HOME="$home"
grep -q ' level 1 lives 3 score 0 tiles 11 ' "$tmp/trace.txt" || fail "the normal game does not play the shipped level 1"

echo "title: broken" >"$levels/03 broken.txt"
if play "$root/bin/zibo" ZIBO_HOME="$home" -- --levels "$levels"; then fail "a broken pack was played"; fi
grep -q "was refused" "$tmp/err.txt" || fail "no word of the refusal: $(cat "$tmp/err.txt")"
grep -q "03 broken.txt: line 1: no grid" "$tmp/err.txt" || fail "the refusal does not say why: $(cat "$tmp/err.txt")"
[ ! -e "$tmp/trace.txt" ] || fail "the game started on a refused pack"
if play "$root/bin/zibo" ZIBO_HOME="$home" -- --levels "$tmp/none"; then fail "a missing folder was accepted"; fi
echo "levels launcher: ok"
