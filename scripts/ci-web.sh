#!/bin/sh
# Builds the web page and runs its tests: the core's tests under node, and
# the page in headless Chromium, its downloads compared with the output of
# a native listprep built alongside, its accessibility checked with axe-core.
# Installs what it lacks from Debian's packages first (emscripten, chromium,
# chromium-driver, python3-selenium, and npm where node lacks it: about 255 MB), and axe-core from
# npm into the build tree (the page itself never loads it).
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh cmake make g++ libgtest-dev nlohmann-json3-dev libsqlite3-dev python3 \
  emscripten nodejs chromium chromium-driver python3-selenium
# Some builds of node bring npm with them; Debian's comes apart.
command -v npm >/dev/null || scripts/deps.sh npm
cmake -S . -B build-web-native -DCMAKE_BUILD_TYPE=Release \
  -DLISTPREP_TESTS=OFF >/dev/null
cmake --build build-web-native -j2 --target listprep
axe="$PWD/build-web/axe/node_modules/axe-core/axe.min.js"
if [ ! -f "$axe" ]; then
  mkdir -p build-web/axe
  npm install --prefix build-web/axe --no-save --no-audit --no-fund \
    axe-core@4 >/dev/null
fi
scripts/web.sh -DLISTPREP_NATIVE="$PWD/build-web-native/listprep" \
  -DLISTPREP_AXE="$axe"
ctest --test-dir build-web --output-on-failure
# The large capture's time against the native program's, and memory.
cat build-web/web/tests/page-test/figures.txt
