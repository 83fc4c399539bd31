#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it; arguments go to the game (e.g. -zoom 2).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
cd build
exec ./zibo "$@"
