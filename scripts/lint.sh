#!/usr/bin/env bash
# Static analysis: clang-tidy (checks in .clang-tidy) and cppcheck over the game, the tools
# and the benchmark. Exits non-zero on any finding.
#   scripts/lint.sh [BUILD_DIR]   BUILD_DIR holds compile_commands.json (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint: $build/compile_commands.json missing (configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)" >&2
  exit 2
fi
jobs=$(nproc)
mapfile -t files < <(git ls-files 'src/*.cpp' 'tools/*.cpp' 'bench/*.cpp')

status=0
echo "== clang-tidy (${#files[@]} files)"
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null || status=1

# cppcheck: faults and portability only; performance and style are clang-tidy's or review's.
echo "== cppcheck"
cppcheck --quiet --error-exitcode=1 --inline-suppr --std=c++17 --enable=warning,portability \
  --template='{file}:{line}: {severity}: {message} [{id}]' -I src src tools bench || status=1
[ "$status" -eq 0 ] && echo "lint: clean"
exit "$status"
