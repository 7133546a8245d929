#!/bin/sh
# Builds the conversion fuzz target with clang and fuzzes it for a bounded
# time, starting from a scratch copy of the seed corpus so that the
# repository is left as it is.  Any finding fails the run and its input is
# kept in the scratch directory named in the output.
# Usage: scripts/ci-fuzz.sh [SECONDS]   (default 60)
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/deps.sh cmake make clang libclang-rt-14-dev nlohmann-json3-dev libsqlite3-dev
CXX=clang++ cmake -S . -B build-ci-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLISTPREP_FUZZ=ON -DLISTPREP_TESTS=OFF -DLISTPREP_WERROR=ON >/dev/null
cmake --build build-ci-fuzz -j2 --target listprep_fuzz
scratch="$(mktemp -d "${TMPDIR:-/tmp}/listprep-fuzz-XXXXXX")"
mkdir "$scratch/corpus"
cp fuzz/corpus/* "$scratch/corpus/"
echo "Fuzzing for ${seconds}s in $scratch"
status=0
build-ci-fuzz/fuzz/listprep_fuzz "$scratch/corpus" \
  -max_total_time="$seconds" -max_len=20000 -timeout=10 -rss_limit_mb=512 \
  -print_final_stats=1 -artifact_prefix="$scratch/" \
  >"$scratch/fuzz.log" 2>&1 || status=$?
tail -n 30 "$scratch/fuzz.log"
if [ "$status" -ne 0 ]; then
  echo "Fuzzing found a fault (status $status); inputs kept in $scratch"
  exit 1
fi
rm -rf "$scratch"
echo "Fuzzing found nothing"
