#!/usr/bin/env bash
# The Debian package: built by the one documented command from this build, its file list,
# its control fields (Depends worked out from the binaries), and the game run from the
# package's files unpacked into a temporary root.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
# shellcheck source=tests/install/common.sh
. "$(dirname "$0")/common.sh"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
app_id=$(sed -n 's/^ZIBO_APP_ID:STRING=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
bash "$src/scripts/package-deb.sh" "$build" "$tmp/out" >"$tmp/pkg.log" 2>&1 || fail "package-deb.sh: $(tail -20 "$tmp/pkg.log")"
deb="$tmp/out/zibo_${version}_${arch}.deb"
[ -s "$deb" ] || fail "no $deb"

dpkg-deb -c "$deb" | awk '{print $6}' >"$tmp/files"
for f in ./usr/bin/zibo ./usr/lib/zibo/zibo ./usr/bin/zibo-ksatool \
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

# The game runs from the unpacked files, as from an installed package.
dpkg-deb -x "$deb" "$tmp/unpacked"
home="$tmp/home"
mkdir "$home"
play "$tmp/unpacked/usr/bin/zibo" HOME="$home"
played_level_1 "unpacked package"
[ -f "$home/.local/share/zibo/zibo.cfg" ] && [ -f "$home/.local/share/zibo/zibo.hi" ] || fail "saves not in HOME"

echo "package checks passed"
