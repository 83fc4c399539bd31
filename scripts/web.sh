#!/usr/bin/env bash
# Builds the game and the level editor for the browser into build-web/: index.html (game),
# edit.html (editor), their .js and .wasm, and data/ with the three archives. Installs
# Emscripten when it is missing, fetches Debian's libmodplug and zlib sources (through a
# private source list; the system's apt set-up is left alone), and makes the archives with
# the native tools in build/. Serve build-web/ with any static server.
#   scripts/web.sh            build (incremental)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
work=$out/obj
mkdir -p "$out" "$work"

bash scripts/setup.sh emscripten
# Debian's emcc runs its optimiser under the machine's node, which must find Debian's acorn.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The archives, made by the native tools as for every other build.
if [ ! -f build/data/gfx.ksa ] || [ ! -f build/data/sfx.ksa ] || [ ! -f build/data/maps.ksa ]; then
  echo "== native data archives"
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target gfx_data sound_data levels_data
fi
# The colour table the game's drawing includes, written by a native tool target. A build
# folder configured before that target existed is refreshed first (its settings are kept).
if [ -f build/CMakeCache.txt ]; then
  cmake -S . -B build >/dev/null
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target palette_table >/dev/null
mkdir -p "$out/data"
cp -u build/data/gfx.ksa build/data/sfx.ksa build/data/maps.ksa "$out/data/"

# Library sources from Debian.
src=$work/src
mkdir -p "$src"
if [ ! -f "$src/fetched" ]; then
  echo "== Debian sources: libmodplug, zlib"
  . /etc/os-release
  echo "deb-src http://deb.debian.org/debian $VERSION_CODENAME main" >"$src/src.list"
  apt_opts=(-o Dir::Etc::SourceList="$src/src.list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$src/lists" -o Debug::NoLocking=1)
  mkdir -p "$src/lists"
  (cd "$src" && apt-get "${apt_opts[@]}" update >/dev/null &&
    apt-get "${apt_opts[@]}" --download-only source libmodplug zlib >/dev/null)
  (cd "$src" && for t in libmodplug_*.orig.tar.* zlib_*.orig.tar.*; do tar xf "$t"; done)
  touch "$src/fetched"
fi
modplug=$(ls -d "$src"/libmodplug-0* | head -n 1)
zlib=$(ls -d "$src"/zlib-1* | head -n 1)

# SDL 1.2, SDL_mixer, libmodplug and zlib headers: the game builds against the same API as on
# Linux; the browser back end in src/platform/web_*.cpp implements what it calls.
inc=$work/include
mkdir -p "$inc/SDL" "$inc/libmodplug"
cp -u /usr/include/SDL/*.h "$inc/SDL/"
cp -u "$modplug/src/modplug.h" "$inc/libmodplug/"
cp -u "$zlib/zlib.h" "$zlib/zconf.h" "$inc/"

echo "== emcc build"
version=$(sed -n 's/^project(zibo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
make -s -C "$root" -f web/build.mk -j"$(nproc)" OUT="$out" WORK="$work" MODPLUG="$modplug" ZLIB="$zlib" \
  INC="$inc" GEN="$root/build/generated" VERSION="$version"
cp -u web/index.html web/edit.html web/page.js web/page.css "$out/"
echo "web build: $out (serve it, e.g. python3 -m http.server -d build-web)"
