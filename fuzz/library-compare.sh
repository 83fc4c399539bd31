#!/usr/bin/env bash
# Fuzzes the two candidate module libraries the same way, for the figures in docs/audio.md:
# Debian's libmodplug and libopenmpt (under its libmodplug drop-in), each rebuilt from
# Debian's source with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer coverage,
# fed raw bytes by fuzz/module_library_fuzz.cpp (no check in front) for SECONDS each
# (default 240) from the game's modules as seeds, going on after every crash; then the
# game's own module target (its check, loader and hook) linked to the instrumented
# libmodplug, for GAME_SECONDS (default 600).
# Needs the network (Debian's source archive) and the fuzz build (scripts/fuzz.sh).
# Usage: fuzz/library-compare.sh [SECONDS [GAME_SECONDS]]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-240}
game_seconds=${2:-600}
root=$PWD
seeds=$root/build-fuzz/fuzz-seeds/module
game_lib=$root/build-fuzz/fuzz/libzibo_fuzz_game.a
[ -d "$seeds" ] && [ -f "$game_lib" ] || { echo "no fuzz build: run scripts/fuzz.sh first" >&2; exit 1; }
work=$root/build-libcompare
mkdir -p "$work"
cd "$work"

# Sources through a private list, so the system's apt set-up is left alone.
. /etc/os-release
echo "deb-src http://deb.debian.org/debian $VERSION_CODENAME main" >src.list
apt_opts=(-o Dir::Etc::SourceList="$work/src.list" -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists="$work/lists" -o Debug::NoLocking=1)
mkdir -p lists
if [ ! -f fetched ]; then
  apt-get "${apt_opts[@]}" update >/dev/null
  for p in libmodplug libopenmpt libopenmpt-modplug; do
    apt-get "${apt_opts[@]}" --download-only source "$p" >/dev/null 2>&1 || true
  done
  for t in libmodplug_*.orig.tar.gz libopenmpt_*.orig.tar.gz libopenmpt-modplug_*.orig.tar.gz; do
    tar xzf "$t"
  done
  touch fetched
fi

flags="-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -O1 -g"
build_autotools() {  # DIR TARGET CONFIGURE-OPTIONS...
  local dir=$1 target=$2
  shift 2
  [ -f "$dir/built" ] && return
  (cd "$dir" && CC=clang CXX=clang++ CFLAGS="$flags" CXXFLAGS="$flags" ./configure --disable-shared \
    --enable-static "$@" >configure.out 2>&1 && make -j"$(nproc)" $target >make.out 2>&1 && touch built)
}
mp=$(ls -d libmodplug-0* | head -n 1)
om=$(ls -d libopenmpt-0* | head -n 1)
ow=$(ls -d libopenmpt-modplug-0* | head -n 1)
build_autotools "$mp" all
build_autotools "$om" libopenmpt.la --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
  --without-portaudio --without-portaudiocpp --without-pulseaudio --without-sndfile --without-flac \
  --without-zlib --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc

harness=$root/fuzz/module_library_fuzz.cpp
link="-fsanitize=fuzzer,address,undefined"
# libmodplug's header lives in src/ but is included as <libmodplug/modplug.h>.
mkdir -p inc/libmodplug
cp "$mp/src/modplug.h" inc/libmodplug/
settings=$root/src/system/mpsettings.cpp  # the game's mixer settings
[ -x fuzz_libmodplug ] || clang++ $flags $link -Iinc -I"$root/src" "$harness" "$settings" "$mp/src/.libs/libmodplug.a" -o fuzz_libmodplug
[ -x fuzz_libopenmpt ] || {
  clang $flags -c -I"$om" -I"$ow" "$ow/libopenmpt_modplug.c" -o openmpt_modplug.o
  clang++ $flags $link -I"$ow" -I"$root/src" "$harness" "$settings" openmpt_modplug.o "$om/.libs/libopenmpt.a" -o fuzz_libopenmpt
}

# pkg-config's flags are meant to split into words.
# shellcheck disable=SC2046
[ -x fuzz_game_module ] || clang++ $flags $link -I"$root/src" -I"$root/fuzz" "$root/fuzz/module_fuzz.cpp" "$game_lib" \
  "$mp/src/.libs/libmodplug.a" $(pkg-config --libs sdl SDL_mixer zlib) -o fuzz_game_module

# libmodplug shifts negative values left and reads misaligned words in its mixer on every
# module, the game's own included: undefined in C++17, harmless on the compilers and CPUs
# it is built for, and fatal to the fuzzer from the first seed, so those two are let pass.
printf 'alignment:*/%s/src/*\nshift-base:*/%s/src/*\n' "$mp" "$mp" >ubsan.supp
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS="detect_leaks=0:abort_on_error=0"
export UBSAN_OPTIONS="suppressions=$work/ubsan.supp:print_stacktrace=1:halt_on_error=1"
# run NAME SECONDS SEED_DIR: fuzzes ./fuzz_NAME in run-NAME-TAG/ and sums up its crashes.
run() {
  local lib=$1 time_of=$2 from=$3 dir
  dir=run-$1-$(basename "$3")
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/crashes"
  # -fork keeps fuzzing after a crash, so every crashing input of the run is kept.
  nice -n 19 "./fuzz_$lib" -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 -seed=1 \
    -max_total_time="$time_of" -artifact_prefix="$dir/crashes/" "$dir/corpus" "$from" >"$dir/log" 2>&1 || true
  local runs crashes ooms cov
  runs=$(grep -o '^#[0-9]*' "$dir/log" | tail -n 1 | tr -d '#')
  crashes=$(find "$dir/crashes" -name 'crash-*' | wc -l)
  ooms=$(find "$dir/crashes" -name 'oom-*' | wc -l)
  cov=$(grep -o 'cov: [0-9]*' "$dir/log" | tail -n 1 | grep -o '[0-9]*' || true)
  echo "$lib from $(basename "$from"): ${time_of}s, ${runs:-?} runs, coverage ${cov:-?}, $crashes crashing inputs, $ooms over the memory limit"
  # Where each crash happened: each input replayed alone, by its sanitizer summary.
  for c in "$dir/crashes"/crash-*; do
    [ -e "$c" ] || continue
    out=$("./fuzz_$lib" "$c" 2>&1 || true)
    kind=$(grep -a -m 1 "^SUMMARY:" <<<"$out" | awk '{print $3}')
    where=$(grep -a -v module_library_fuzz <<<"$out" | grep -m 1 -oE '[A-Za-z_0-9]+\.(cpp|c|h|hpp):[0-9]+' || true)
    echo "${kind:-?} ${where:-?}"
  done | sort | uniq -c | sort -rn
}

# Each library from the game's modules and from nothing at all, then the game's own path.
mkdir -p nothing
for from in "$seeds" "$work/nothing"; do
  for lib in libmodplug libopenmpt; do run "$lib" "$seconds" "$from"; done
done
run game_module "$game_seconds" "$seeds"
