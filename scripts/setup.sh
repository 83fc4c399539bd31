#!/usr/bin/env bash
# Installs the build and test dependencies from Debian packages when any is missing,
# with any further package names given as arguments (scripts/setup-arm.sh gives its own).
# --play installs only what building and playing the game needs (scripts/run.sh).
# Does nothing when everything is already present; waits while another apt or dpkg runs.
set -euo pipefail
pkgs=(build-essential cmake pkg-config libsdl1.2-dev libsdl-mixer1.2-dev libmodplug-dev zlib1g-dev libgtest-dev)
if [ "${1:-}" = --play ]; then
  shift
else
  # Install checks and the Debian package: the menu-entry validators and dpkg-shlibdeps.
  pkgs+=(desktop-file-utils appstream dpkg-dev)
  # Fuzz targets (scripts/fuzz.sh): clang with its libFuzzer and sanitizer runtimes.
  pkgs+=(clang libclang-rt-dev)
  # Static analysis and style checks of scripts/lint.sh.
  pkgs+=(clang-tidy cppcheck clang-format shellcheck)
fi
pkgs+=("$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
# Another apt (an update applet, a second terminal) may hold the package locks: wait for
# it rather than fail at once.
wait_lock=(-o DPkg::Lock::Timeout=600)
for try in $(seq 60); do
  if "${sudo_cmd[@]}" apt-get "${wait_lock[@]}" update -qq 2>"${TMPDIR:-/tmp}/zibo-apt.$$"; then break; fi
  grep -qi lock "${TMPDIR:-/tmp}/zibo-apt.$$" && [ "$try" -lt 60 ] || { cat "${TMPDIR:-/tmp}/zibo-apt.$$" >&2; exit 1; }
  echo "Waiting for another package manager to finish..."
  sleep 10
done
rm -f "${TMPDIR:-/tmp}/zibo-apt.$$"
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
