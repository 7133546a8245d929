#!/bin/sh
# Source hygiene: every C++ source in the repository is formatted as
# .clang-format says, and the program's sources in src/ pass the checks of
# .clang-tidy (warnings are errors there), with the compile commands of a
# build directory of their own.
# Usage: scripts/ci-lint.sh
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh cmake make g++ clang-format clang-tidy nlohmann-json3-dev libsqlite3-dev

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  sources=$(git ls-files '*.cpp' '*.h')
else
  sources=$(find src tests fuzz bench -name '*.cpp' -o -name '*.h' 2>/dev/null)
fi
# shellcheck disable=SC2086  # the names hold no blanks
clang-format --dry-run -Werror $sources
echo "clang-format: $(echo "$sources" | wc -l) files formatted"

cmake -S . -B build-lint -DCMAKE_BUILD_TYPE=Debug -DLISTPREP_TESTS=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
find src -name '*.cpp' | sort |
  xargs -P 2 -n 1 clang-tidy -p build-lint --quiet 2>/dev/null
echo "clang-tidy: $(find src -name '*.cpp' | wc -l) sources in src/ pass"
