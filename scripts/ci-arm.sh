#!/usr/bin/env bash
# CI legs after the README's test command: the suite against sdl12-compat, the arm64 cross
# build with its suite under emulation, and the handheld port zip with its check, the last
# three on a fresh clone as the README gives them.
set -euo pipefail
cd "$(dirname "$0")/.."
leg() {
  local start=$SECONDS
  echo "== leg: $*"
  "$@"
  echo "== leg done in $((SECONDS - start)) s: $*"
}
leg bash scripts/test-sdl12-compat.sh
# The README's port section, in its order, on a fresh clone of what is committed: each of
# its commands must build what it needs, whatever ran before it in this tree.
clone=$(mktemp -d "${TMPDIR:-/tmp}/zibo-port-clone.XXXXXX")
trap 'rm -rf "$clone"' EXIT
git clone -q "$PWD" "$clone/zibo"
leg bash "$clone/zibo/scripts/cross.sh" arm64
leg bash "$clone/zibo/scripts/port.sh"
leg bash "$clone/zibo/scripts/test-port.sh"
