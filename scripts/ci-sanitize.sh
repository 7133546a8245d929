#!/bin/sh
# Builds listprep and its whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the tests; any report fails the run.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh cmake make g++ libgtest-dev
export ASAN_OPTIONS="abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake -S . -B build-ci-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLISTPREP_SANITIZE=ON -DLISTPREP_WERROR=ON >/dev/null
cmake --build build-ci-sanitize -j2
ctest --test-dir build-ci-sanitize --output-on-failure -j2
