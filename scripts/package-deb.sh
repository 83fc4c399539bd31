#!/usr/bin/env bash
# Builds the Debian package zibo_VERSION_ARCH.deb: a release build with Debian's hardening
# flags, installed under /usr into a staging tree (programs in /usr/games, as Debian keeps
# games), stripped, with md5sums and Depends worked out by dpkg-shlibdeps from the binaries.
# Usage: bash scripts/package-deb.sh [BUILD_DIR [OUT_DIR]]
#   BUILD_DIR defaults to build-deb, a build folder of its own (configured here every time,
#   so do not give it the folder you develop in); OUT_DIR defaults to BUILD_DIR.
# DEBFULLNAME and DEBEMAIL, when set, name the package's maintainer.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-deb}
bash "$src/scripts/setup.sh" --play dpkg-dev
# Fortified functions, stack protection, read-only relocations bound at start (bindnow).
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_INSTALL_BINDIR=games \
  -DCMAKE_C_FLAGS="$(flags CFLAGS) $(flags CPPFLAGS)" -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
build=$(cd "$build" && pwd)
out=${2:-$build}
mkdir -p "$out"
out=$(cd "$out" && pwd)
log=$(mktemp)
if ! cmake --build "$build" -j"$(nproc)" --target zibo ksatool zblc zblsolve zibo-edit icons gfx_data sound_data levels_data >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
[ -n "$version" ] || { echo "package-deb: no project version in $build" >&2; exit 1; }

umask 022
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
root=$stage/debian/zibo  # where dpkg-shlibdeps expects the files of package zibo
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
chmod 755 "$root"
# Every program stripped as Debian strips them (install --strip leaves the renamed tools).
while IFS= read -r -d '' f; do
  if [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' ')" = 7f454c46 ]; then
    strip --remove-section=.comment --remove-section=.note --strip-unneeded "$f"
  fi
done < <(find "$root" -type f -perm -u+x -print0)

# Debian keeps manual pages compressed, and every package carries its copyright file.
find "$root/usr/share/man" -type f -name '*.[0-9]' -exec gzip -9n {} +
doc=$root/usr/share/doc/zibo
mkdir -p "$doc"
sed "s/@VERSION@/$version/g" "$src/dist/copyright" >"$doc/copyright"
maintainer="${DEBFULLNAME:-Zibo developers} <${DEBEMAIL:-zibo@kitestone.games}>"
printf 'zibo (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' \
  "$version" "$version" "$maintainer" "$(date -R -u -d @"${SOURCE_DATE_EPOCH:-$(date +%s)}")" |
  gzip -9n >"$doc/changelog.gz"

# dpkg-shlibdeps wants a debian/control beside it and the package's DEBIAN folder; the
# binaries decide the libraries.
mkdir -p "$root/DEBIAN"
printf 'Source: zibo\n\nPackage: zibo\nArchitecture: any\n' >"$stage/debian/control"
cd "$stage"
bins=()
while IFS= read -r -d '' f; do
  if [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' ')" = 7f454c46 ]; then bins+=(-e"$f"); fi
done < <(find debian/zibo -type f -perm -u+x -print0)
depends=$(dpkg-shlibdeps -O "${bins[@]}" | sed -n 's/^shlibs:Depends=//p')
cd "$src"
[ -n "$depends" ] || { echo "package-deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

cat >"$root/DEBIAN/control" <<CONTROL
Package: zibo
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Section: games
Priority: optional
Description: tile puzzle game with a little robot
 Steer Zibo, a little robot, across a field of tiles floating high above the
 clouds. Every tile you walk off dissolves behind you, double tiles crack
 first, arrows push you on and teleporters jump you across the field. Clear
 every tile without stepping into the void and before the clock runs out.
 .
 48 levels with their own passwords, a classic set of 32 more, hidden modes,
 highscores, tracker music and five display filters. Plays with the keyboard,
 a joystick or the mouse. Settings and highscores are kept in each player's
 own folder, ~/.local/share/zibo.
 .
 The level editor zibo-edit checks every level while it is drawn and builds
 level packs that others play with zibo --levels.
CONTROL

# Checksums of every file, for dpkg --verify and debsums.
(cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/md5sums"

deb="$out/zibo_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
