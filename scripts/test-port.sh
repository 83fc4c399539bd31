#!/usr/bin/env bash
# Checks the handheld port zip (made by scripts/port.sh): every file is there, the game
# is an aarch64 program, every library it loads is bundled or a base one, and the
# launcher, started under emulation with a stand-in for the port manager's control file,
# brings the game (script mode) to the menu and leaves its saves in conf/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-arm.sh arm64
root=$PWD/build-sysroot-arm64
zip=$PWD/build-port/zibo-port-aarch64.zip
. port/base-libs.sh
fail() { echo "port test: $*" >&2; exit 1; }
[ -f "$zip" ] || fail "$zip is missing (run scripts/port.sh)"
# The menu frame is compared with the host build's: build that game (and its data) when
# only the port's commands have run so far. A no-op when build/ is up to date.
echo "== host game (build/)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target zibo gfx_data sound_data levels_data >/dev/null

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zibo-port-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
ports=$tmp/roms/ports
mkdir -p "$ports"
unzip -q "$zip" -d "$ports"
game=$ports/zibo

# The files of the package.
for f in Zibo.sh zibo/zibo zibo/data/gfx.ksa zibo/data/sfx.ksa zibo/data/maps.ksa zibo/port.json \
         zibo/README.md zibo/zibo.gptk zibo/libs.aarch64/libSDL-1.2.so.0 \
         zibo/libs.aarch64/libSDL_mixer-1.2.so.0 zibo/libs.aarch64/libmodplug.so.1; do
  [ -s "$ports/$f" ] || fail "$f is missing"
done
[ -d "$game/conf" ] || fail "zibo/conf/ is missing"
[ -x "$ports/Zibo.sh" ] && [ -x "$game/zibo" ] || fail "launcher or game is not executable"
ls "$game"/licenses/*.copyright >/dev/null 2>&1 || fail "no licenses"
python3 - "$game/port.json" <<'PY' || fail "port.json lacks title, description, genre or files"
import json, sys
p = json.load(open(sys.argv[1]))
a = p["attr"]
assert a["title"] and a["desc"] and a["genres"] and "aarch64" in a["arch"]
assert "Zibo.sh" in p["items"] and "zibo/" in p["items"]
PY
grep -q '^start = d$' "$game/zibo.gptk" && grep -q '^a = enter$' "$game/zibo.gptk" || fail "gamepad mapping"
file -b "$game/zibo" | grep -q 'ELF 64-bit LSB .*ARM aarch64' || fail "game is not aarch64: $(file -b "$game/zibo")"
# SDL 1.2 must be sdl12-compat (it loads SDL2 at run time), not classic SDL with X11.
if aarch64-linux-gnu-readelf -d "$game/libs.aarch64/libSDL-1.2.so.0" | grep -q 'NEEDED.*libX11'; then
  fail "libs.aarch64 holds classic SDL 1.2, not sdl12-compat"
fi

# Every library named by the game or a bundled library is bundled or a base library.
declare -A named=()
for f in "$game/zibo" "$game"/libs.aarch64/*; do
  for lib in $(aarch64-linux-gnu-readelf -d "$f" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    [ -e "$game/libs.aarch64/$lib" ] || is_base_lib "$lib" || fail "$(basename "$f") needs $lib, not bundled"
    named[$lib]=1
  done
done
# And the loader, as the device would run it, takes those from the port (what SDL2 itself
# loads is the device's business).
qemu-aarch64 -L "$root" -E LD_TRACE_LOADED_OBJECTS=1 -E LD_LIBRARY_PATH="$game/libs.aarch64" "$game/zibo" \
  > "$tmp/loaded.txt" || fail "the loader cannot resolve the game's libraries"
while read -r lib _ path _; do
  [ -n "${named[$lib]:-}" ] || continue
  case "$path" in "$game/libs.aarch64/"*) ;; *) is_base_lib "$lib" || fail "$lib resolved outside the port: $path" ;; esac
done < "$tmp/loaded.txt"
grep -q "libSDL-1.2.so.0 => $game/libs.aarch64/" "$tmp/loaded.txt" || fail "SDL 1.2 not taken from the port"

# A stand-in for the port manager's control file. This machine is not ARM, so the game
# runs in qemu, with the target's base libraries and SDL2 (the device's) from the sysroot.
cf=$tmp/xdg/PortMaster
mkdir -p "$cf"
cat > "$cf/control.txt" <<CTL
directory="${tmp#/}/roms"
CFW_NAME=stub
DEVICE_ARCH=aarch64
sdl_controllerconfig=""
GPTOKEYB=true
get_controls() { :; }
$game/zibo() { qemu-aarch64 -L "$root" "$game/zibo" "\$@" & echo \$! > "$tmp/game.pid"; wait \$!; }
CTL
# Intro ends at poll 90, credits skipped at 91: the menu shows from 92 on.
printf 'wait 89\nkey return\nwait 1\nkey up\nwait 5\nshot %s\nwait 1\n' "$tmp/menu.bmp" > "$tmp/script.txt"
(cd "$tmp" && env -u LD_LIBRARY_PATH XDG_DATA_HOME="$tmp/xdg" HOME="$tmp/home" \
   ZIBO_SCRIPT="$tmp/script.txt" ZIBO_TRACE="$tmp/trace.txt" bash "$ports/Zibo.sh") \
   || fail "launcher failed: $(cat "$game/log.txt" 2>/dev/null)"
grep -q ' screen menu$' "$tmp/trace.txt" || fail "the game did not reach the menu: $(cat "$tmp/trace.txt")"
[ -s "$tmp/menu.bmp" ] || fail "no menu screenshot"
[ -s "$game/conf/zibo.cfg" ] && [ -s "$game/conf/zibo.hi" ] || fail "saves not written in conf/"
[ ! -e "$game/zibo.cfg" ] && [ ! -e "$tmp/zibo.cfg" ] && [ ! -e "$tmp/home/zibo.cfg" ] || fail "saves written outside conf/"
grep -q 'game ended with status 0' "$game/log.txt" || fail "log.txt: $(cat "$game/log.txt")"
# Select+Start: the port manager's key mapper ends the game with SIGTERM, which the game
# takes as a quit request, so the saves are still written.
rm -f "$game/conf/zibo.cfg" "$game/conf/zibo.hi" "$tmp/trace.txt"
printf 'wait 100000\n' > "$tmp/long.txt"
(cd "$tmp" && env -u LD_LIBRARY_PATH XDG_DATA_HOME="$tmp/xdg" HOME="$tmp/home" \
   ZIBO_SCRIPT="$tmp/long.txt" ZIBO_TRACE="$tmp/trace.txt" bash "$ports/Zibo.sh") &
launcher=$!
for _ in $(seq 600); do
  grep -q ' screen menu$' "$tmp/trace.txt" 2>/dev/null && break
  sleep 0.1
done
kill -TERM "$(cat "$tmp/game.pid")"
wait "$launcher" || fail "launcher failed after SIGTERM: $(cat "$game/log.txt")"
[ -s "$game/conf/zibo.cfg" ] && [ -s "$game/conf/zibo.hi" ] || fail "SIGTERM lost the saves"

# The same frame as the host build draws (classic SDL 1.2 on x86-64).
mkdir -p "$tmp/host"
ln -s "$PWD/build/data" "$tmp/host/data"
sed "s|$tmp/menu.bmp|$tmp/host/menu.bmp|" "$tmp/script.txt" > "$tmp/host/script.txt"
(cd "$tmp/host" && ZIBO_SCRIPT=script.txt "$OLDPWD/build/zibo" -zoom 1 >/dev/null) || fail "host game failed"
# Compared at the frame's 5-6-5 precision: SDL2 fills the low bits of the saved 24-bit
# pixels where classic SDL 1.2 leaves them zero.
python3 - "$tmp/menu.bmp" "$tmp/host/menu.bmp" <<'PY' || fail "the port's menu differs from the host build's"
import sys
a, b = (open(f, "rb").read() for f in sys.argv[1:3])
assert len(a) == len(b) and a[:54] == b[:54]
shift = (3, 2, 3)  # blue, green, red bytes
assert all(x >> shift[i % 3] == y >> shift[i % 3] for i, (x, y) in enumerate(zip(a[54:], b[54:])))
PY
echo "port test: passed ($(unzip -l "$zip" | tail -1 | awk '{print $2}') files)"
