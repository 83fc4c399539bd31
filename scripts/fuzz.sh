#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan + UBSan) in build-fuzz/ and runs each
# for SECONDS (default 600), one after the other. Stops at the first finding and prints
# its reproducer. Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
bash scripts/setup.sh
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

# Seeds come from the normal build's data when it is there (the test command makes it),
# so the data tools are not built again with clang.
seed_build=
[ -x build/ksatool ] && [ -f build/data/gfx.ksa ] && [ -f build/data/sfx.ksa ] && [ -f build/data/maps.ksa ] &&
  seed_build=$PWD/build
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIBO_FUZZ=ON \
  -DZIBO_FUZZ_SEED_BUILD="$seed_build" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz

targets=("$@")
# By default every target the fuzz build made (the list lives in fuzz/CMakeLists.txt).
if [ ${#targets[@]} -eq 0 ]; then
  for f in build-fuzz/fuzz/fuzz_*; do [ -x "$f" ] && targets+=("${f##*/fuzz_}"); done
fi
# CI runs from a fixed seed, so a short run explores the same inputs each time; exploring
# runs draw a new seed unless ZIBO_FUZZ_SEED is given.
seed_opt=""
if [ -n "${ZIBO_FUZZ_SEED:-}" ]; then seed_opt="-seed=$ZIBO_FUZZ_SEED"; elif [ -n "${CI:-}" ]; then seed_opt="-seed=1"; fi
findings=build-fuzz/fuzz-findings
mkdir -p "$findings"

run_one() {
  local t=$1 corpus=build-fuzz/fuzz-corpus/$1 log=build-fuzz/fuzz-$1.log
  mkdir -p "$corpus"
  echo "== fuzz $t for ${seconds}s"
  if ! nice -n 19 "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 $seed_opt \
      -artifact_prefix="$findings/$t-" "$corpus" "build-fuzz/fuzz-seeds/$t" >"$log" 2>&1; then
    tail -n 40 "$log"
    local repro
    repro=$(ls -t "$findings/$t-"* 2>/dev/null | head -n 1 || true)
    echo "FINDING in $t: reproducer ${repro:-none}"
    echo "reproduce: build-fuzz/fuzz/fuzz_$t ${repro:-INPUT}"
    return 1
  fi
  local runs cov
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*' || echo '?')
  echo "   $t: $runs runs, coverage $cov edges, no finding"
}

# ZIBO_FUZZ_JOBS targets run at once (default 1); the first finding stops the others.
jobs_max=${ZIBO_FUZZ_JOBS:-1}
failed=build-fuzz/fuzz-failed
rm -f "$failed"
stop_all() {
  for p in $(jobs -p); do pkill -P "$p" 2>/dev/null || true; done
  wait || true
  exit 1
}
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ] && [ ! -e "$failed" ]; do sleep 1; done
  [ -e "$failed" ] && stop_all
  { run_one "$t" || echo "$t" >>"$failed"; } &
done
while [ "$(jobs -rp | wc -l)" -gt 0 ] && [ ! -e "$failed" ]; do sleep 1; done
[ -e "$failed" ] && stop_all
wait
