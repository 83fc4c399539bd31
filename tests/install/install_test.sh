#!/usr/bin/env bash
# The installed game: `cmake --install` into a temporary DESTDIR under a prefix with a blank
# in it, then the installed launcher with each way of choosing the player's folder, a moved
# install, a data folder that belongs to the player, a folder that cannot be made, and the
# validators on the desktop entry and AppStream file.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
# shellcheck source=tests/install/common.sh
. "$(dirname "$0")/common.sh"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
app_id=$(sed -n 's/^ZIBO_APP_ID:STRING=//p' "$build/CMakeCache.txt")
dest="$tmp/dest dir"
prefix="/opt/my games"
DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" >/dev/null
root="$dest$prefix"

# Layout: the program is private, bin/ holds only the launcher and the tools.
[ -x "$root/lib/zibo/zibo" ] || fail "no game program in lib/zibo"
[ "$(head -c 2 "$root/bin/zibo")" = "#!" ] || fail "bin/zibo is not the launcher"
for f in bin/zibo-ksatool share/zibo/data/gfx.ksa share/zibo/data/sfx.ksa share/zibo/data/maps.ksa \
  "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" share/man/man6/zibo.6; do
  [ -s "$root/$f" ] || fail "$f is not installed"
done
for n in 16 32 48 64 128 256; do
  png="$root/share/icons/hicolor/${n}x${n}/apps/$app_id.png"
  [ -s "$png" ] || fail "no ${n}x${n} icon"
  # PNG signature, then the IHDR width and height as big-endian numbers.
  [ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "${n}x${n} icon is no PNG"
  size=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$size" = "$n $n" ] || fail "${n}x${n} icon is $size"
done
# One version everywhere: the window caption and the scroll text come from the project too.
grep -q "Zibo $version" "$root/share/man/man6/zibo.6" || fail "man page does not carry version $version"
grep -aq "Zibo v$version" "$root/lib/zibo/zibo" || fail "window caption is not Zibo v$version"
grep -aq "zibo version $version " "$root/lib/zibo/zibo" || fail "scroll text does not say version $version"
metainfo="$root/share/metainfo/$app_id.metainfo.xml"
grep -q "release version=\"$version\"" "$metainfo" || fail "metainfo lacks release $version"
grep -q '<screenshot type="default">' "$metainfo" && grep -q 'zibo-edit' "$metainfo" || fail "metainfo lacks a screenshot or the editor"
! grep -q LicenseRef "$metainfo" || fail "metainfo names no real licence"

# Every installed program has its manual page and says its own installed name in its usage.
for prog in "$root"/bin/*; do
  name=$(basename "$prog")
  [ -s "$root/share/man/man6/$name.6" ] || fail "no manual page for $name"
  "$prog" --help >"$tmp/help.txt" 2>&1 || fail "$name --help failed: $(cat "$tmp/help.txt")"
  grep -q "^usage: $name " "$tmp/help.txt" || fail "$name --help does not name $name: $(cat "$tmp/help.txt")"
done
grep -q '^\.BI \\-\\-levels' "$root/share/man/man6/zibo.6" || fail "zibo(6) does not document --levels"
sed -n '/^\.SH SEE ALSO/,$p' "$root/share/man/man6/zibo.6" | grep -q 'zibo\\-edit (6)' || fail "zibo(6) does not point to zibo-edit(6)"
# --help and --version answer without starting the game or making the player's folder.
(cd / && env -i PATH="$PATH" HOME="$tmp/help home" "$root/bin/zibo" --version) >"$tmp/out.txt" 2>&1 ||
  fail "zibo --version failed"
[ "$(cat "$tmp/out.txt")" = "zibo $version" ] || fail "zibo --version said: $(cat "$tmp/out.txt")"
(cd / && env -i PATH="$PATH" HOME="$tmp/help home" "$root/bin/zibo" --help) >"$tmp/out.txt" 2>&1 || fail "zibo --help failed"
grep -q -- '--levels FOLDER' "$tmp/out.txt" || fail "zibo --help: $(cat "$tmp/out.txt")"
[ ! -e "$tmp/help home" ] || fail "--help or --version made the player's folder"
if (cd / && env -i PATH="$PATH" HOME="$tmp/help home" "$root/bin/zibo" --frobnicate) >"$tmp/out.txt" 2>&1; then
  fail "an unknown option started the game"
fi
grep -q '^usage: zibo' "$tmp/out.txt" || fail "no usage for an unknown option: $(cat "$tmp/out.txt")"

desktop-file-validate "$root/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml" >"$tmp/as.txt" 2>&1 ||
  fail "appstreamcli validate: $(cat "$tmp/as.txt")"

snapshot() { (cd "$dest" && find . -printf '%p %y %s %T@\n' | sort); }
snapshot >"$tmp/tree-before"
data_real=$(cd "$root/share/zibo/data" && pwd -P)

# Fresh HOME: ~/.local/share/zibo, made private, with the saves and the data link.
home="$tmp/home one"
mkdir "$home"
play "$root/bin/zibo" HOME="$home" -- -zoom 2
played_level_1 "fresh HOME"
user="$home/.local/share/zibo"
[ -f "$user/zibo.cfg" ] && [ -f "$user/zibo.hi" ] || fail "saves not in $user"
[ "$(stat -c %a "$user")" = 700 ] || fail "$user is not private"
[ -L "$user/data" ] && [ "$(readlink "$user/data")" = "$data_real" ] || fail "data link in $user"
grep -qx 'gfxmode=17' "$user/zibo.cfg" || fail "arguments did not reach the game"
[ ! -s "$tmp/err.txt" ] || fail "launcher complained: $(cat "$tmp/err.txt")"

# The first start from the menu entry (no options) opens 640 x 480; afterwards the mode
# kept in zibo.cfg is used as it is, also the plain one.
play "$root/bin/zibo" ZIBO_HOME="$tmp/first start"
played_level_1 "first start"
grep -qx 'gfxmode=9' "$tmp/first start/zibo.cfg" || fail "first start is not 640 x 480: $(grep gfxmode "$tmp/first start/zibo.cfg")"
sed -i 's/^gfxmode=.*/gfxmode=1/' "$tmp/first start/zibo.cfg"
play "$root/bin/zibo" ZIBO_HOME="$tmp/first start"
grep -qx 'gfxmode=1' "$tmp/first start/zibo.cfg" || fail "the chosen plain mode was not kept"
sed -i 's/^gfxmode=.*/gfxmode=27/' "$tmp/first start/zibo.cfg"
play "$root/bin/zibo" ZIBO_HOME="$tmp/first start"
grep -qx 'gfxmode=27' "$tmp/first start/zibo.cfg" || fail "the chosen double-size mode was not kept"

# XDG_DATA_HOME wins over HOME; a relative one is ignored, as the XDG rules say.
home2="$tmp/home two"
mkdir "$home2"
play "$root/bin/zibo" HOME="$home2" XDG_DATA_HOME="$tmp/xdg data"
played_level_1 "XDG_DATA_HOME"
[ -f "$tmp/xdg data/zibo/zibo.cfg" ] && [ -f "$tmp/xdg data/zibo/zibo.hi" ] || fail "saves not under XDG_DATA_HOME"
[ ! -e "$home2/.local" ] || fail "XDG_DATA_HOME set, yet HOME was used"
play "$root/bin/zibo" HOME="$home2" XDG_DATA_HOME="relative/data"
played_level_1 "relative XDG_DATA_HOME"
[ -f "$home2/.local/share/zibo/zibo.cfg" ] || fail "a relative XDG_DATA_HOME was not ignored"

# ZIBO_HOME wins over both.
play "$root/bin/zibo" HOME="$home2" XDG_DATA_HOME="$tmp/xdg data" ZIBO_HOME="$tmp/my saves"
played_level_1 "ZIBO_HOME"
[ -f "$tmp/my saves/zibo.cfg" ] && [ -f "$tmp/my saves/zibo.hi" ] || fail "saves not in ZIBO_HOME"

# Started through a link, as from /usr/games or a desktop's own bin folder.
ln -s "$root/bin/zibo" "$tmp/zibo-link"
play "$tmp/zibo-link" ZIBO_HOME="$tmp/via link"
played_level_1 "launcher behind a link"

# Nothing was written under the install prefix.
snapshot >"$tmp/tree-after"
diff "$tmp/tree-before" "$tmp/tree-after" >/dev/null || fail "the install tree changed: $(diff "$tmp/tree-before" "$tmp/tree-after")"

# The install moves: the stale data link is refreshed, the settings are kept.
sed -i 's/^mus_volume=.*/mus_volume=37/' "$user/zibo.cfg"
mv "$dest" "$tmp/moved"
moved_root="$tmp/moved$prefix"
play "$moved_root/bin/zibo" HOME="$home"
played_level_1 "moved install"
[ "$(readlink "$user/data")" = "$(cd "$moved_root/share/zibo/data" && pwd -P)" ] || fail "stale data link not refreshed"
grep -qx 'mus_volume=37' "$user/zibo.cfg" || fail "settings lost across runs"

# Another install in use (both still there): the link follows the launcher that runs.
cp -a "$tmp/moved" "$tmp/second"
play "$tmp/second$prefix/bin/zibo" HOME="$home"
played_level_1 "second install"
[ "$(readlink "$user/data")" = "$(cd "$tmp/second$prefix/share/zibo/data" && pwd -P)" ] || fail "link not moved to the install in use"

# A data folder of the player's own is left alone, with a message.
own="$tmp/own data"
mkdir -p "$own/data"
cp "$moved_root"/share/zibo/data/*.ksa "$own/data/"
play "$moved_root/bin/zibo" ZIBO_HOME="$own"
played_level_1 "own data folder"
[ -d "$own/data" ] && [ ! -L "$own/data" ] || fail "the player's data folder was touched"
grep -q "$own/data" "$tmp/err.txt" || fail "no message about the player's data folder"

# A link of the player's own to a data folder of theirs stays as it is.
mkdir "$tmp/linked"
ln -s "$own/data" "$tmp/linked/data"
play "$moved_root/bin/zibo" ZIBO_HOME="$tmp/linked"
played_level_1 "player's own data link"
[ "$(readlink "$tmp/linked/data")" = "$own/data" ] || fail "the player's data link was replaced"
grep -q "$tmp/linked/data" "$tmp/err.txt" || fail "no message about the player's data link"

# No HOME and no ZIBO_HOME: nowhere to keep the saves.
if play "$moved_root/bin/zibo"; then fail "launcher succeeded without HOME"; fi
[ "$(wc -l <"$tmp/err.txt")" = 1 ] && grep -q HOME "$tmp/err.txt" || fail "no-HOME message: $(cat "$tmp/err.txt")"

# The folder cannot be made: one line naming it, non-zero status, no game.
touch "$tmp/a file"
if play "$moved_root/bin/zibo" ZIBO_HOME="$tmp/a file/zibo"; then fail "launcher succeeded without a folder"; fi
[ "$(wc -l <"$tmp/err.txt")" = 1 ] && grep -q "$tmp/a file/zibo" "$tmp/err.txt" || fail "error message: $(cat "$tmp/err.txt")"
[ ! -e "$tmp/trace.txt" ] || fail "the game ran without a folder"

echo "install checks passed"
