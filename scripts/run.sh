#!/usr/bin/env bash
# Installs what building and playing needs when it is missing, builds the game and starts
# it; arguments go to the game (e.g. -zoom 2).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --play
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target zibo gfx_data sound_data levels_data
cd build
# Without options: a 640 x 480 window, as the installed game opens on a desktop.
[ $# -gt 0 ] || [ -f zibo.cfg ] || set -- -zoom 1
exec ./zibo "$@"
