#!/bin/sh
# Builds listprep and converts the example capture in examples/.
# The listing is written to examples/newlist.dat and shown.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh cmake make g++ nlohmann-json3-dev libsqlite3-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLISTPREP_TESTS=OFF >/dev/null
cmake --build build --target listprep -j2 >/dev/null
cd examples
../build/listprep capture.txt
echo "--- newlist.dat"
cat newlist.dat
