#!/usr/bin/env bash
# The Debian package: built by the one documented command in a build folder of its own
# beside this build (a release build with Debian's flags), its file list, md5sums, stripped
# and hardened programs, its control fields (Depends worked out from the binaries), lintian
# when it is installed, and the game run from the package's files unpacked into a temporary
# root.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
# shellcheck source=tests/install/common.sh
. "$(dirname "$0")/common.sh"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
app_id=$(sed -n 's/^ZIBO_APP_ID:STRING=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
bash "$src/scripts/package-deb.sh" "$build/package-build" "$tmp/out" >"$tmp/pkg.log" 2>&1 ||
  fail "package-deb.sh: $(tail -20 "$tmp/pkg.log")"
deb="$tmp/out/zibo_${version}_${arch}.deb"
[ -s "$deb" ] || fail "no $deb"

dpkg-deb -c "$deb" | awk '{print $6}' >"$tmp/files"
# Games live in /usr/games, as Debian's policy puts them, each with its manual page.
for prog in zibo zibo-edit zibo-ksatool zibo-zblc zibo-zblsolve; do
  grep -qxF "./usr/games/$prog" "$tmp/files" || fail "$prog is not in /usr/games"
  grep -qxF "./usr/share/man/man6/$prog.6.gz" "$tmp/files" || fail "no manual page for $prog"
done
! grep -q '^\./usr/bin/' "$tmp/files" || fail "programs left in /usr/bin"
for f in ./usr/lib/zibo/zibo \
  ./usr/share/zibo/data/gfx.ksa ./usr/share/zibo/data/sfx.ksa ./usr/share/zibo/data/maps.ksa \
  "./usr/share/applications/$app_id.desktop" "./usr/share/metainfo/$app_id.metainfo.xml" \
  ./usr/share/man/man6/zibo.6.gz ./usr/share/doc/zibo/copyright ./usr/share/doc/zibo/changelog.gz; do
  grep -qxF "$f" "$tmp/files" || fail "$f missing from the package"
done
for n in 16 32 48 64 128 256; do
  grep -qxF "./usr/share/icons/hicolor/${n}x${n}/apps/$app_id.png" "$tmp/files" || fail "${n}x${n} icon missing"
done
if dpkg-deb -c "$deb" | awk '{print $2}' | grep -qv '^root/root$'; then fail "files not owned by root"; fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zibo ] && [ "$(field Version)" = "$version" ] && [ "$(field Section)" = games ] ||
  fail "control fields: $(dpkg-deb -f "$deb")"
depends=$(field Depends)
for lib in libsdl1.2debian libsdl-mixer1.2 libmodplug1 zlib1g; do
  echo "$depends" | grep -q "\b$lib\b" || fail "Depends lacks $lib: $depends"
done
[ "$(field Description | wc -l)" -gt 3 ] || fail "no long description"

# Checksums for every file; every program stripped, fortified and bound at start.
dpkg-deb -I "$deb" md5sums >"$tmp/md5sums" || fail "no md5sums"
[ "$(wc -l <"$tmp/md5sums")" = "$(dpkg-deb -c "$deb" | grep -c '^-')" ] || fail "md5sums does not cover every file"
dpkg-deb -x "$deb" "$tmp/unpacked"
for prog in usr/lib/zibo/zibo usr/games/zibo-edit usr/games/zibo-ksatool usr/games/zibo-zblc usr/games/zibo-zblsolve; do
  f="$tmp/unpacked/$prog"
  readelf -S -d "$f" >"$tmp/elf.txt"
  ! grep -q -e '\.symtab' -e '\.debug_' "$tmp/elf.txt" || fail "$prog is not stripped"
  grep -q -e 'BIND_NOW' -e 'FLAGS.*NOW' "$tmp/elf.txt" || fail "$prog is not bound at start (no bindnow)"
done
nm -D "$tmp/unpacked/usr/lib/zibo/zibo" >"$tmp/syms.txt"
grep -q '__[a-z]*_chk' "$tmp/syms.txt" || fail "the game is not fortified"
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$tmp/lintian.txt" 2>&1 || fail "lintian: $(cat "$tmp/lintian.txt")"
else
  echo "lintian is not installed: its check is skipped"
fi

# The game runs from the unpacked files, as from an installed package.
home="$tmp/home"
mkdir "$home"
play "$tmp/unpacked/usr/games/zibo" HOME="$home"
played_level_1 "unpacked package"
[ -f "$home/.local/share/zibo/zibo.cfg" ] && [ -f "$home/.local/share/zibo/zibo.hi" ] || fail "saves not in HOME"

echo "package checks passed"
