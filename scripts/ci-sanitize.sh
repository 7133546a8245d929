#!/bin/sh
# Builds listprep and its whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the tests, then builds it again with
# ThreadSanitizer and runs the tests that use the reading and writing
# threads; any report fails the run.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh cmake make g++ libgtest-dev nlohmann-json3-dev libsqlite3-dev python3
export ASAN_OPTIONS="abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake -S . -B build-ci-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLISTPREP_SANITIZE=ON -DLISTPREP_WERROR=ON >/dev/null
cmake --build build-ci-sanitize -j2
ctest --test-dir build-ci-sanitize --output-on-failure -j2

# The reader, the background sink, the conversion on threads and in
# chunks, --layout=auto's windows read on threads, and the executable
# itself (the command, golden and failure tests run it).
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
cmake -S . -B build-ci-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLISTPREP_SANITIZE_THREAD=ON -DLISTPREP_WERROR=ON >/dev/null
cmake --build build-ci-tsan -j2 --target listprep listprep_tests
ctest --test-dir build-ci-tsan --output-on-failure -j2 \
  -R 'CaptureReader|BackgroundSink|ListingWriter|Chunked|AutoConversion|Differential|Golden|Command|Failure'
