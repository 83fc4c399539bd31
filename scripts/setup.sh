#!/usr/bin/env bash
# Installs the build and test dependencies from Debian packages when any is missing,
# with any further package names given as arguments (scripts/setup-arm.sh gives its own).
# Does nothing when everything is already present.
set -euo pipefail
pkgs=(build-essential cmake pkg-config libsdl1.2-dev libsdl-mixer1.2-dev libmodplug-dev zlib1g-dev libgtest-dev)
# Install checks and the Debian package: the menu-entry validators and dpkg-shlibdeps.
pkgs+=(desktop-file-utils appstream dpkg-dev)
# Fuzz targets (scripts/fuzz.sh): clang with its libFuzzer and sanitizer runtimes.
pkgs+=(clang libclang-rt-dev)
# Static analysis and style checks of scripts/lint.sh.
pkgs+=(clang-tidy cppcheck clang-format shellcheck)
pkgs+=("$@")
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
