#!/usr/bin/env bash
# Builds the handheld port, build-port/zibo-port-aarch64.zip, in the layout the community
# port managers use: Zibo.sh at the top and the folder zibo/ with the aarch64 game, its
# data, the libraries a handheld may lack (libs.aarch64/, from Debian's arm64 packages),
# conf/ for the saves, port.json, README.md, the gamepad mapping and the licenses.
# Builds the arm64 game first (scripts/cross.sh, without its tests).
set -euo pipefail
cd "$(dirname "$0")/.."
ZIBO_CROSS_NO_TESTS=1 bash scripts/cross.sh arm64 >/dev/null
root=$PWD/build-sysroot-arm64
multi=aarch64-linux-gnu
out=$PWD/build-port
stage=$out/stage
zip_name=zibo-port-aarch64.zip

# Libraries every handheld firmware has; SDL2 is the device's own, for its display.
. port/base-libs.sh

rm -rf "${stage:?}" "${out:?}/$zip_name"
mkdir -p "$stage/zibo/libs.aarch64" "$stage/zibo/data" "$stage/zibo/conf" "$stage/zibo/licenses"
install -m 755 port/Zibo.sh "$stage/Zibo.sh"
install -m 644 port/port.json port/README.md port/zibo.gptk "$stage/zibo/"
$multi-strip -o "$stage/zibo/zibo" build-arm64/zibo
chmod 755 "$stage/zibo/zibo"
install -m 644 build-arm64/data/gfx.ksa build-arm64/data/sfx.ksa build-arm64/data/maps.ksa "$stage/zibo/data/"

# Every library the game needs, and what those need in turn, except the base ones.
# SDL 1.2 is sdl12-compat's, found in its private folder before the classic library.
libdirs=("$root/usr/lib/$multi/sdl12-compat" "$root/usr/lib/$multi" "$root/lib/$multi"
         "$root/usr/lib/$multi/pulseaudio")
needed() { $multi-readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
declare -A bundled=()
mapfile -t queue < <(needed "$stage/zibo/zibo")
while [ ${#queue[@]} -gt 0 ]; do
  lib=${queue[0]}
  queue=("${queue[@]:1}")
  [ -n "${bundled[$lib]:-}" ] && continue
  is_base_lib "$lib" && continue
  src=""
  for d in "${libdirs[@]}"; do
    if [ -e "$d/$lib" ]; then src=$d/$lib; break; fi
  done
  [ -n "$src" ] || { echo "port: $lib not found in $root" >&2; exit 1; }
  bundled[$lib]=$src
  $multi-strip --strip-unneeded -o "$stage/zibo/libs.aarch64/$lib" "$(readlink -f "$src")"
  mapfile -t more < <(needed "$src")
  queue+=("${more[@]}")
done

# Licenses: the copyright file of each package a bundled library comes from.
for lib in "${!bundled[@]}"; do
  path=${bundled[$lib]#$root}
  pkg=$(awk -v f="$path" '$2 == f { print $1; exit }' "$root/.zibo-files")
  [ -n "$pkg" ] || { echo "port: no package owns $path" >&2; exit 1; }
  cp -L "$root/usr/share/doc/$pkg/copyright" "$stage/zibo/licenses/$pkg.copyright"
done

(cd "$stage" && zip -q -r -X "$out/$zip_name" Zibo.sh zibo)
echo "port: $out/$zip_name ($(du -h "$out/$zip_name" | cut -f1), ${#bundled[@]} libraries)"
