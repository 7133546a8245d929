#!/bin/sh
# Builds the web page and runs its tests: the core's tests under node, and
# the page in headless Chromium, its downloads compared with the output of
# a native listprep built alongside.  Installs what it lacks from Debian's
# packages first (emscripten, chromium, chromium-driver, python3-selenium:
# about 255 MB).
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh cmake make g++ libgtest-dev nlohmann-json3-dev libsqlite3-dev python3 \
  emscripten nodejs chromium chromium-driver python3-selenium
cmake -S . -B build-web-native -DCMAKE_BUILD_TYPE=Release \
  -DLISTPREP_TESTS=OFF >/dev/null
cmake --build build-web-native -j2 --target listprep
scripts/web.sh -DLISTPREP_NATIVE="$PWD/build-web-native/listprep"
ctest --test-dir build-web --output-on-failure
