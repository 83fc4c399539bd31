#!/usr/bin/env bash
# zibo --levels DIR on an installed tree (a prefix and folders with blanks in them): the pack
# is built into the player's folder, the game plays its level 1, the installed archives are
# linked and untouched, and a broken pack is refused before the game starts.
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
{
  echo "title: Pack Row"
  echo "grid:"
  echo "S111#..............."
  for _ in $(seq 11); do echo "...................."; done
  echo "solution: RRRR"
} >"$levels/01 row.txt"

home="$tmp/home dir"
play "$root/bin/zibo" ZIBO_HOME="$home" -- --levels "$levels"
played_level_1 "pack"
grep -q ' level 1 lives 3 score 0 tiles 3 ' "$tmp/trace.txt" || fail "level 1 is not the pack's: $(grep ' level 1 ' "$tmp/trace.txt")"
[ -f "$home/pack/data/maps.ksa" ] || fail "no pack archive in the player's folder"
for a in gfx sfx; do
  [ "$(readlink "$home/pack/data/$a.ksa")" = "$data/$a.ksa" ] || fail "$a.ksa is not a link to the installed one"
done
[ -L "$home/pack/zibo.cfg" ] && [ -f "$home/zibo.cfg" ] || fail "the settings are not shared with the normal game"
[ -f "$home/pack/zibo.hi" ] || fail "the pack has no highscores of its own"
[ "$(cat "$data"/*.ksa | cksum)" = "$sum_before" ] || fail "the installed archives changed"

# The normal game in the same folder still plays the shipped level 1 (11 tiles).
play "$root/bin/zibo" ZIBO_HOME="$home"
grep -q ' level 1 lives 3 score 0 tiles 11 ' "$tmp/trace.txt" || fail "the normal game does not play the shipped level 1"

echo "title: broken" >"$levels/02 broken.txt"
if play "$root/bin/zibo" ZIBO_HOME="$home" -- --levels "$levels"; then fail "a broken pack was played"; fi
grep -q "was refused" "$tmp/err.txt" || fail "no word of the refusal: $(cat "$tmp/err.txt")"
[ ! -e "$tmp/trace.txt" ] || fail "the game started on a refused pack"
if play "$root/bin/zibo" ZIBO_HOME="$home" -- --levels "$tmp/none"; then fail "a missing folder was accepted"; fi
echo "levels launcher: ok"
