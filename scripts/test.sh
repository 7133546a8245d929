#!/bin/sh
# Builds listprep and its tests with warnings as errors and runs the tests.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh cmake make g++ libgtest-dev nlohmann-json3-dev libsqlite3-dev sqlite3 python3
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLISTPREP_WERROR=ON >/dev/null
cmake --build build-test -j2
ctest --test-dir build-test --output-on-failure -j2
