#!/usr/bin/env bash
# CI legs after the README's test command: the suite against sdl12-compat, the arm64 cross
# build with its suite under emulation, and the handheld port zip with its check.
set -euo pipefail
cd "$(dirname "$0")/.."
leg() {
  local start=$SECONDS
  echo "== leg: $*"
  "$@"
  echo "== leg done in $((SECONDS - start)) s: $*"
}
leg bash scripts/test-sdl12-compat.sh
leg bash scripts/cross.sh arm64
leg bash scripts/port.sh
leg bash scripts/test-port.sh
