#!/usr/bin/env bash
# Builds the Debian package zibo_VERSION_ARCH.deb: a release build, installed under /usr
# into a staging tree, with Depends worked out by dpkg-shlibdeps from the binaries.
# Usage: bash scripts/package-deb.sh [BUILD_DIR [OUT_DIR]]
#   BUILD_DIR defaults to build-deb (configured and built when needed), OUT_DIR to BUILD_DIR.
# DEBFULLNAME and DEBEMAIL, when set, name the package's maintainer.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-deb}
bash "$src/scripts/setup.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
fi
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
DESTDIR="$root" cmake --install "$build" --prefix /usr --strip >/dev/null
chmod 755 "$root"

# Debian keeps manual pages compressed, and every package carries its copyright file.
find "$root/usr/share/man" -type f -name '*.[0-9]' -exec gzip -9n {} +
doc=$root/usr/share/doc/zibo
mkdir -p "$doc"
sed "s/@VERSION@/$version/g" "$src/dist/copyright" >"$doc/copyright"
maintainer="${DEBFULLNAME:-Zibo developers} <${DEBEMAIL:-zibo@kitestone.invalid}>"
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
CONTROL

deb="$out/zibo_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
