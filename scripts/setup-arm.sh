#!/usr/bin/env bash
# Installs what the ARM builds, the sdl12-compat run and the handheld port need on top of
# scripts/setup.sh, from Debian packages, when any is missing:
#   bash scripts/setup-arm.sh [arm64|armhf ...]   (cross compilers for each ARCH given)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
pkgs=(qemu-user mmdebstrap libsdl1.2-compat zip unzip file python3)
for arch in "$@"; do pkgs+=("crossbuild-essential-$arch"); done
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
