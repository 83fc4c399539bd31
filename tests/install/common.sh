# shellcheck shell=bash
# Shared by the install checks: a temporary folder removed on exit, failure reporting, and
# a headless run of an installed launcher through the menu into level 1 and out again.

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Menu, RUN ZIBO, level 1 starts, pause, MAIN MENU; the game then quits normally.
script="$tmp/script.txt"
printf '%s\n' 'wait 196' 'key return' 'wait 20' 'key return' 'wait 3' 'key return' 'wait 2' \
  'key d' 'wait 2' 'key right' 'wait 2' 'key right' 'wait 2' 'key return' 'wait 10' >"$script"

# play LAUNCHER [VAR=VALUE...] [-- ARGS...]: runs the launcher in a clean environment with
# the assignments given; the trace goes to $tmp/trace.txt, standard error to $tmp/err.txt.
play() {
  local launcher=$1
  shift
  local envs=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    envs+=("$1")
    shift
  done
  [ "${1:-}" = "--" ] && shift
  rm -f "$tmp/trace.txt"
  (cd / && env -i PATH="$PATH" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    ZIBO_SCRIPT="$script" ZIBO_TRACE="$tmp/trace.txt" "${envs[@]}" "$launcher" "$@") \
    >"$tmp/out.txt" 2>"$tmp/err.txt"
}

# The last run reached level 1 and came back to the menu.
played_level_1() {
  grep -q ' level 1 ' "$tmp/trace.txt" 2>/dev/null || fail "$1: level 1 was not played ($(cat "$tmp/err.txt" "$tmp/out.txt"))"
  grep -q ' quit$' "$tmp/trace.txt" || fail "$1: the game did not quit normally"
}
