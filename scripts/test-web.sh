#!/usr/bin/env bash
# The browser build in a real browser: builds build-web/ (scripts/web.sh) and the native game
# (for the reference frames), installs Debian's Chromium and puppeteer-core from npm when they
# are missing, then runs web/test/web-test.js headless. Prints "N passed, N failed" and the
# load and frame figures of docs/web.md.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web.sh
extra=(chromium)
# node and npm may come from elsewhere than Debian (as on this project's machines): keep those.
command -v node >/dev/null || extra+=(nodejs)
command -v npm >/dev/null || extra+=(npm)
bash scripts/setup.sh "${extra[@]}"
if [ ! -x build/zibo ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target zibo
fi
node_dir=build-web/node
if [ ! -d "$node_dir/node_modules/puppeteer-core" ]; then
  mkdir -p "$node_dir"
  # The driver only: it uses the system's Chromium and downloads no browser.
  (cd "$node_dir" && npm install --no-audit --no-fund --silent puppeteer-core@24)
fi
NODE_PATH=$PWD/$node_dir/node_modules node web/test/web-test.js build-web build/zibo "$(command -v chromium)"
# What a player downloads for the game, compressed as a server sends it (gzip -9).
total=0
for f in index.html page.js page.css zibo.js zibo.wasm data/gfx.ksa data/sfx.ksa data/maps.ksa; do
  total=$((total + $(gzip -9c "build-web/$f" | wc -c)))
done
echo "figure: the game's download is $total bytes compressed"
