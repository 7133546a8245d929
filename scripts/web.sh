#!/bin/sh
# Builds the web page, build-web/web/listprep.html, with Debian's emscripten
# (the core's tests for node and the browser tests come with it).  Extra
# arguments go to CMake, e.g. -DLISTPREP_NATIVE=build/listprep.
set -eu
cd "$(dirname "$0")/.."
# Debian's emscripten runs its JavaScript tools with node, which finds
# their modules only through NODE_PATH.
NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
export NODE_PATH
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DLISTPREP_WEB=ON \
  -DLISTPREP_WERROR=ON "$@" >/dev/null
cmake --build build-web -j2
echo "The page: build-web/web/listprep.html ($(wc -c < build-web/web/listprep.html) bytes)"
