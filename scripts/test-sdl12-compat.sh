#!/usr/bin/env bash
# Runs the whole test suite of the normal build (build/) against sdl12-compat, the SDL 1.2
# interface on top of SDL2 that newer distributions ship in place of classic SDL 1.2.
# Debian's libsdl1.2-compat installs into a private folder beside the classic library;
# the loader is pointed at it for this run only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-arm.sh
jobs=$(nproc)
compat=/usr/lib/$(gcc -print-multiarch)/sdl12-compat
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
export LD_LIBRARY_PATH=$compat${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
# Make sure the run really uses sdl12-compat, not the classic library.
ldd build/zibo | grep -q "$compat/libSDL-1.2.so" || { echo "sdl12-compat is not picked up" >&2; exit 1; }
echo "== tests against sdl12-compat ($compat)"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --test-dir build --output-on-failure -j"$jobs"
