#!/usr/bin/env bash
# Cross build for ARM, tested under user-mode emulation:
#   bash scripts/cross.sh arm64|armhf
# Installs what is missing (Debian's cross compilers, qemu-user, mmdebstrap), extracts the
# target's libraries into build-sysroot-ARCH/ (once; they are not installed with apt, which
# would remove the native ones), builds the data archives with the host's tools in build/,
# builds the game and its tests for the target in build-ARCH/ and runs the whole suite
# under qemu. Set ZIBO_CROSS_NO_TESTS=1 to build only.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-}
case "$arch" in
  arm64) triple=aarch64-linux-gnu ;;
  armhf) triple=arm-linux-gnueabihf ;;
  *) echo "usage: $0 arm64|armhf" >&2; exit 2 ;;
esac
jobs=$(nproc)

# Host side: the native build's dependencies, the cross compilers and the emulator.
bash scripts/setup-arm.sh "$arch"

# The target's libraries, from the same Debian release as the host.
root=$PWD/build-sysroot-$arch
gcc_major=$("$triple-gcc" -dumpversion | cut -d. -f1)
pkgs="libc6-dev,libstdc++-$gcc_major-dev,libsdl1.2-dev,libsdl-mixer1.2-dev,libmodplug-dev,zlib1g-dev,libgtest-dev,libsdl1.2-compat"
. /etc/os-release
want="$VERSION_CODENAME $pkgs files-index"
if [ "$(cat "$root/.zibo-sysroot" 2>/dev/null)" != "$want" ]; then
  echo "== extracting $arch packages into $root"
  rm -rf "$root"
  mmdebstrap --quiet --variant=extract --arch="$arch" --include="$pkgs" --skip=cleanup/apt/cache \
    "$VERSION_CODENAME" "$root" http://deb.debian.org/debian
  # Which package each file came from (the port takes its libraries' licenses from it);
  # the downloaded packages themselves are not kept.
  for deb in "$root"/var/cache/apt/archives/*.deb; do
    p=$(dpkg-deb -f "$deb" Package)
    dpkg-deb -c "$deb" | awk -v p="$p" '{ sub(/^\./, "", $6); print p, $6 }'
  done > "$root/.zibo-files"
  rm -f "$root"/var/cache/apt/archives/*.deb
  # Absolute links (libm.so -> /lib/...) would point into the host: make them relative.
  find "$root" -type l -lname '/*' | while read -r link; do
    ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$root$(readlink "$link")")" "$link"
  done
  echo "$want" > "$root/.zibo-sysroot"
fi

# Data archives and the colour table header: made by the host's tools in the native build.
echo "== host tools and data (build/)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target gfx_data sound_data levels_data palette_table

echo "== $arch build (build-$arch/)"
cmake -S . -B "build-$arch" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$triple.cmake" -DZIBO_SYSROOT="$root" \
  -DZIBO_HOST_DATA="$PWD/build/data" >/dev/null
cmake --build "build-$arch" -j"$jobs"
file -L "build-$arch/zibo"

[ "${ZIBO_CROSS_NO_TESTS:-0}" = 1 ] && exit 0
echo "== $arch tests under qemu"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The soak runs (50,000 frames of a random player, twice) take many minutes under qemu and
# start the game by exec, which needs the host to run target programs itself: they run in
# the native and sanitizer builds.
ctest --test-dir "build-$arch" --output-on-failure -j"$jobs" -E '^soak_'
