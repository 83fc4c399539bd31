#!/usr/bin/env bash
# Installs what the ARM builds, the sdl12-compat run and the handheld port need on top of
# scripts/setup.sh, from Debian packages, when any is missing:
#   bash scripts/setup-arm.sh [arm64|armhf ...]   (cross compilers for each ARCH given)
set -euo pipefail
cd "$(dirname "$0")/.."
pkgs=(qemu-user mmdebstrap libsdl1.2-compat zip unzip file python3)
for arch in "$@"; do pkgs+=("crossbuild-essential-$arch"); done
exec bash scripts/setup.sh "${pkgs[@]}"
