#!/bin/sh
# Cross-compiles a self-contained listprep.exe for 64-bit Windows with
# MinGW-w64 and runs it under Wine: every golden capture must give the same
# newlist.dat byte for byte as on Linux, the console the same text (with the
# CR LF line ends of the Windows C runtime's text mode), and the failure
# paths the same messages and exit status.  A second run in the same
# directory must replace the existing listing.
# Usage: scripts/ci-windows.sh   (build in build-win/, the .exe stays there)
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh cmake make g++-mingw-w64-x86-64-posix wine64

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DLISTPREP_TESTS=OFF -DLISTPREP_WERROR=ON \
  >/dev/null
cmake --build build-win --target listprep -j2 >/dev/null
exe="$root/build-win/listprep.exe"

# Only the system DLLs every Windows has may be needed.
x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' |
  while read -r dll; do
    case "$dll" in
      KERNEL32.dll | msvcrt.dll) ;;
      *) echo "listprep.exe needs $dll" && exit 1 ;;
    esac
  done

scratch=$(mktemp -d)
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=wine
command -v wine >/dev/null || wine=wine64
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs listprep.exe with ARGS in DIR; the console goes to $scratch/out and
# the exit status to $status.
run() {
  dir=$1
  shift
  status=0
  (cd "$dir" && "$wine" "$exe" "$@" </dev/null >"$scratch/out" 2>/dev/null) ||
    status=$?
}

# Expects exit status $1 and console text $2 (LF line ends) from the last run.
expect_console() {
  [ "$status" -eq "$1" ] || fail "$label: exit status $status, expected $1"
  printf '%s\n' "$2" | sed 's/$/\r/' | cmp -s - "$scratch/out" ||
    fail "$label: console differs"
}

start=$(date +%s)
run "$scratch"
echo "Wine prefix created and first run done in $(($(date +%s) - start)) s"

cases=0
for golden in tests/golden/*/; do
  [ -f "$golden/capture" ] || continue
  cases=$((cases + 1))
  label=$(basename "$golden")
  work="$scratch/$label"
  mkdir "$work"
  cp "$golden/capture" "$work/"
  run "$work" capture
  [ "$status" -eq 0 ] || fail "$label: exit status $status"
  cmp -s "$work/newlist.dat" "$golden/newlist.dat" ||
    fail "$label: newlist.dat differs"
  LC_ALL=C sed 's/$/\r/' "$golden/console" | cmp -s - "$scratch/out" ||
    fail "$label: console differs"
  # Again over the listing just written: it is replaced, not kept.
  printf 'old listing\r\n' >"$work/newlist.dat"
  run "$work" capture
  [ "$status" -eq 0 ] || fail "$label: second run, exit status $status"
  cmp -s "$work/newlist.dat" "$golden/newlist.dat" ||
    fail "$label: second run did not replace newlist.dat"
  [ "$(ls "$work" | tr '\n' ' ')" = "capture newlist.dat " ] ||
    fail "$label: files left behind: $(ls "$work" | tr '\n' ' ')"
done

label=no-argument
mkdir "$scratch/empty"
run "$scratch/empty"
expect_console 1 "LISTPREP makes captured dir listings compatible with Vantorel
Syntax: C:>LISTPREP FILENAME"
[ -z "$(ls "$scratch/empty")" ] || fail "$label: files created"

label=missing-capture
run "$scratch/empty" missing.txt
expect_console 1 "File not found"
[ -z "$(ls "$scratch/empty")" ] || fail "$label: files created"

label=directory-capture
mkdir "$scratch/empty/folder"
run "$scratch/empty" folder
expect_console 1 "File not found"

label=listing-is-directory
work="$scratch/blocked"
mkdir -p "$work/newlist.dat"
cp tests/golden/nine_line/capture "$work/"
run "$work" capture
expect_console 1 "Cannot create newlist.dat: Is a directory"
[ -d "$work/newlist.dat" ] || fail "$label: directory replaced"
[ "$(ls "$work" | tr '\n' ' ')" = "capture newlist.dat " ] ||
  fail "$label: files left behind"

label=listing-as-capture
work="$scratch/self"
mkdir "$work"
cp tests/golden/nine_line/capture "$work/newlist.dat"
run "$work" newlist.dat
[ "$status" -eq 0 ] || fail "$label: exit status $status"
cmp -s "$work/newlist.dat" tests/golden/nine_line/newlist.dat ||
  fail "$label: newlist.dat differs"

if [ "$failures" -ne 0 ]; then
  echo "Windows: $failures check(s) failed"
  exit 1
fi
echo "Windows: $cases golden captures, the failure paths and the listing" \
  "as capture give the Linux results under Wine"
