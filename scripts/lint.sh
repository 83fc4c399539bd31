#!/usr/bin/env bash
# Static analysis and style: clang-format (the repo's .clang-format) over every C and C++
# file, clang-tidy (checks in .clang-tidy) over the game, tools, benchmark, tests and fuzz
# targets, cppcheck, the rule that only the platform layer, the controls and the sound
# module include SDL, and shellcheck over the scripts. Exits non-zero on any finding.
#   scripts/lint.sh [BUILD_DIR]   BUILD_DIR holds compile_commands.json (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint: $build/compile_commands.json missing (configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)" >&2
  exit 2
fi
jobs=$(nproc)
status=0

echo "== clang-format"
mapfile -t all_c < <(git ls-files '*.c' '*.cpp' '*.h')
clang-format --dry-run -Werror "${all_c[@]}" || status=1

# clang-tidy needs each file's compile command: only files of this build's targets (the
# fuzz targets are in it when it was configured with ZIBO_FUZZ=ON).
mapfile -t files < <(git ls-files 'src/*.cpp' 'tools/*.cpp' 'bench/*.cpp' 'tests/*.cpp' 'fuzz/*.cpp' |
  while read -r f; do grep -q "\"file\": \"[^\"]*/$f\"" "$build/compile_commands.json" && echo "$f"; done)
echo "== clang-tidy (${#files[@]} files)"
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null || status=1

# cppcheck: faults and portability only; performance and style are clang-tidy's or review's.
echo "== cppcheck"
cppcheck --quiet --error-exitcode=1 --inline-suppr --std=c++17 --enable=warning,portability \
  --template='{file}:{line}: {severity}: {message} [{id}]' -I src src tools bench || status=1

# Layers: SDL stays behind the platform layer, the controls and the sound module.
echo "== SDL includes"
if git grep -n '#include <SDL' -- 'src/*' ':!src/platform/*' ':!src/system/control.*' ':!src/system/sound.*'; then
  echo "lint: only src/platform, the controls and the sound module may include SDL" >&2
  status=1
fi

echo "== shellcheck"
mapfile -t scripts < <(git ls-files '*.sh' .ci/run)
# Warnings and errors; info and style notes are left to review, like the naming checks.
shellcheck -x -S warning "${scripts[@]}" || status=1

[ "$status" -eq 0 ] && echo "lint: clean"
exit "$status"
