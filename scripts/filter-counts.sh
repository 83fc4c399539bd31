#!/usr/bin/env bash
# Instructions the scaling filters execute for one 320 x 240 frame, on aarch64 (NEON) and
# on x86-64 (SSE2 and, through GCC's AVX2 clones, AVX2), counted the same way for all:
# zibo_bench runs each filter under qemu in single-step mode, logging every instruction
# executed inside the filters' own code (library calls such as memcpy are not counted).
# Needs build/ (native) and build-arm64/ (scripts/cross.sh arm64). Prints a Markdown table.
set -euo pipefail
cd "$(dirname "$0")/.."
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zibo-filter-counts.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# Address range of the filters' code in a bench binary: the filter entry points and their
# row kernels, all from one source file and so next to each other.
code_range() {  # NM BINARY BASE
  local lo="" hi=0 addr size _type rest a
  while read -r addr size _type rest; do
    a=$((16#$addr))
    if [ -z "$lo" ] || [ "$a" -lt "$lo" ]; then lo=$a; fi
    if [ $((a + 16#$size)) -gt "$hi" ]; then hi=$((a + 16#$size)); fi
  done < <("$1" -C -S --defined-only "$2" | grep -E ' [tT] ' |
           grep -E 'double_row|scale2x_row|bilinear_|scanline_rows|blur_|fill_blur_row|zoom2|Scale2X|Bilinear2|Scanline2x|antiAlias2')
  printf '0x%x..0x%x\n' $(($3 + lo)) $(($3 + hi - 1))
}

# Instructions of one call of filter NAME: (3 calls - 1 call) / 2, so set-up never counts.
count() {  # EMULATOR-ARGS... -- BUILD NM BASE NAME
  local emu=() ; while [ "$1" != -- ]; do emu+=("$1"); shift; done; shift
  local build=$1 nm=$2 base=$3 name=$4 range n c1 c3
  range=$(code_range "$nm" "$build/bench/zibo_bench" "$base")
  for n in 1 3; do
    (cd "$build" && "${emu[@]}" -singlestep -d exec,nochain -dfilter "$range" -D "$tmp/log" \
       ./bench/zibo_bench count "$name" "$n" >/dev/null) || { echo "bench failed: $name" >&2; exit 1; }
    eval "c$n=\$(grep -c '^Trace' \"\$tmp/log\")"
  done
  [ "$c1" -gt 0 ] || { echo "nothing counted for $name in $build" >&2; exit 1; }
  echo $(( (c3 - c1) / 2 ))
}

echo "| filter | aarch64 NEON (128-bit) | x86-64 SSE2 (128-bit) | x86-64 AVX2 (256-bit) |"
echo "|---|---|---|---|"
for f in simple scale2x bilinear scanline blur; do
  a=$(count qemu-aarch64 -L "$PWD/build-sysroot-arm64" -- build-arm64 aarch64-linux-gnu-nm 0x5500000000 "$f")
  s=$(count qemu-x86_64 -cpu qemu64 -- build nm 0x4000000000 "$f")
  v=$(count qemu-x86_64 -cpu Haswell-v4 -- build nm 0x4000000000 "$f")
  echo "| $f | $a | $s | $v |"
done
