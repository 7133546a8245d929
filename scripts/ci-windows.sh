#!/bin/sh
# Cross-compiles a self-contained listprep.exe for 64-bit Windows with
# MinGW-w64 and runs it under Wine: every golden capture must give the same
# newlist.dat (and files.bbs, newlist.csv and newlist.jsonl, the files of
# the other formats) byte for byte as on Linux, the console the
# same text (with the CR LF line ends of the Windows C runtime's text
# mode), and the options, standard input and output, several captures and
# the failure paths the same results, messages and exit status.  A second
# run in the same directory must replace the existing listing.
# On a fresh Debian machine the first run installs MinGW-w64 and Wine
# (about a hundred packages, a few minutes); later runs take about a
# minute, most of it starting Wine.
# Usage: scripts/ci-windows.sh   (build in build-win/, the .exe stays there)
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh cmake make g++-mingw-w64-x86-64-posix wine64 nlohmann-json3-dev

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

# Runs listprep.exe with ARGS in DIR, standard input from $input (a file,
# /dev/null unless set) or, with $pipe set, through a pipe from that file;
# standard output goes to $scratch/out, standard error to $scratch/err and
# the exit status to $status.
input=/dev/null
pipe=
run() {
  dir=$1
  shift
  status=0
  if [ -n "$pipe" ]; then
    (cd "$dir" && cat "$input" | timeout 120 "$wine" "$exe" "$@" >"$scratch/out" \
      2>"$scratch/err") || status=$?
  else
    (cd "$dir" && timeout 120 "$wine" "$exe" "$@" <"$input" >"$scratch/out" \
      2>"$scratch/err") || status=$?
  fi
}

# The console text of a golden case as the Windows C runtime writes it.
console() {
  LC_ALL=C sed 's/$/\r/' "$1"
}

# Prints TEXT with CR LF line ends; nothing for an empty TEXT.
crlf() {
  [ -z "$1" ] || printf '%s\n' "$1" | sed 's/$/\r/'
}

# Expects exit status $1, standard output $2 and standard error $3 (text
# with LF line ends) from the last run.
expect() {
  [ "$status" -eq "$1" ] || fail "$label: exit status $status, expected $1"
  crlf "$2" | cmp -s - "$scratch/out" ||
    fail "$label: standard output: $(cat "$scratch/out")"
  crlf "$3" | cmp -s - "$scratch/err" ||
    fail "$label: standard error: $(cat "$scratch/err")"
}

# Expects the names in DIR, sorted and each followed by a space.
expect_files() {
  [ "$(ls "$1" | tr '\n' ' ')" = "$2" ] ||
    fail "$label: files: $(ls "$1" | tr '\n' ' ')"
}

start=$(date +%s)
mkdir "$scratch/first"
run "$scratch/first"
echo "Wine prefix created and first run done in $(($(date +%s) - start)) s"

. scripts/golden-captures.sh
check_golden_captures

nine=tests/golden/nine_line
wrap=tests/golden/wrapping
try="Try 'listprep --help' for more information."

label=no-argument
mkdir "$scratch/empty"
run "$scratch/empty"
expect 1 "LISTPREP makes captured dir listings compatible with Vantorel
Syntax: C:>LISTPREP FILENAME" ""
expect_files "$scratch/empty" ""

label=help
run "$scratch/empty" --help
[ "$status" -eq 0 ] || fail "$label: exit status $status"
for option in --format=FORMAT --output=FILE --quiet --screen --help --version; do
  grep -q -e "$option" "$scratch/out" || fail "$label: $option not listed"
done

label=version
run "$scratch/empty" --version
[ "$status" -eq 0 ] || fail "$label: exit status $status"
head -n 1 "$scratch/out" | grep -q '^listprep [0-9]' ||
  fail "$label: $(head -n 1 "$scratch/out")"

label=unknown-option
run "$scratch/empty" --bogus capture
expect 1 "" "listprep: unrecognized option '--bogus'
$try"

label=missing-option-argument
run "$scratch/empty" capture -o
expect 1 "" "listprep: option requires an argument -- 'o'
$try"
expect_files "$scratch/empty" ""

label=missing-capture
run "$scratch/empty" missing.txt
expect 1 "File not found" "listprep: cannot open missing.txt: No such file or directory"
expect_files "$scratch/empty" ""

label=directory-capture
mkdir "$scratch/empty/folder"
run "$scratch/empty" folder
expect 1 "File not found" "listprep: cannot open folder: Is a directory"
expect_files "$scratch/empty" "folder "

label=several-captures
work="$scratch/several"
mkdir "$work"
cp "$nine/capture" "$work/one"
cp "$wrap/capture" "$work/two"
run "$work" one two
[ "$status" -eq 0 ] || fail "$label: exit status $status"
cat "$nine/newlist.dat" "$wrap/newlist.dat" | cmp -s - "$work/newlist.dat" ||
  fail "$label: newlist.dat differs"
cat "$nine/console" "$wrap/console" | LC_ALL=C sed 's/$/\r/' |
  cmp -s - "$scratch/out" || fail "$label: console differs"

label=missing-among-several
rm "$work/newlist.dat"
run "$work" one missing.txt two
expect 1 "File not found" "listprep: cannot open missing.txt: No such file or directory"
expect_files "$work" "one two "

label=quiet-output-elsewhere
mkdir "$work/sub"
run "$work" -q one --output=sub/list.dat
expect 0 "" ""
cmp -s "$nine/newlist.dat" "$work/sub/list.dat" || fail "$label: listing differs"
expect_files "$work/sub" "list.dat "

label=output-over-capture
run "$work" -o two two
[ "$status" -eq 0 ] || fail "$label: exit status $status"
cmp -s "$wrap/newlist.dat" "$work/two" || fail "$label: listing differs"
cp "$wrap/capture" "$work/two"

label=listing-to-stdout
run "$work" -o - one
[ "$status" -eq 0 ] || fail "$label: exit status $status"
cmp -s "$nine/newlist.dat" "$scratch/out" || fail "$label: listing differs"
expect_files "$work" "one sub two "

label=stdin-from-file
input="$root/$nine/capture"
run "$work" -o - -
[ "$status" -eq 0 ] || fail "$label: exit status $status"
cmp -s "$nine/newlist.dat" "$scratch/out" || fail "$label: listing differs"

label=stdin-from-pipe
pipe=yes
run "$work" two - -o piped.dat
[ "$status" -eq 0 ] || fail "$label: exit status $status"
cat "$wrap/newlist.dat" "$nine/newlist.dat" | cmp -s - "$work/piped.dat" ||
  fail "$label: listing differs"
pipe=
input=/dev/null

label=listing-is-directory
work="$scratch/blocked"
mkdir -p "$work/newlist.dat"
cp "$nine/capture" "$work/"
run "$work" capture
expect 1 "" "listprep: cannot create newlist.dat: Is a directory"
[ -d "$work/newlist.dat" ] || fail "$label: directory replaced"
expect_files "$work" "capture newlist.dat "

label=listing-as-capture
work="$scratch/self"
mkdir "$work"
cp "$nine/capture" "$work/newlist.dat"
run "$work" newlist.dat
[ "$status" -eq 0 ] || fail "$label: exit status $status"
cmp -s "$work/newlist.dat" "$nine/newlist.dat" ||
  fail "$label: newlist.dat differs"

label=wildcards
work="$scratch/wild"
mkdir "$work"
cp "$nine/capture" "$work/ONE.TXT"
cp "$wrap/capture" "$work/TWO.TXT"
cp "$nine/capture" "$work/other.cap"
run "$work" -q '*.TXT'
[ "$status" -eq 0 ] || fail "$label: exit status $status: $(cat "$scratch/err")"
cat "$nine/newlist.dat" "$wrap/newlist.dat" | cmp -s - "$work/newlist.dat" ||
  fail "$label: listing differs"
run "$work" -q -o one.dat 'O?E.TXT'
cmp -s "$nine/newlist.dat" "$work/one.dat" || fail "$label: ? not expanded"

label=no-entries-keeps-listing
work="$scratch/none"
mkdir "$work"
printf 'Nothing here\r\n' >"$work/empty.txt"
printf 'old\r\n' >"$work/list.dat"
run "$work" -o list.dat empty.txt
expect 1 "" "listprep: no entries found in empty.txt; list.dat left as it was"
[ "$(cat "$work/list.dat")" = "$(printf 'old\r')" ] || fail "$label: listing replaced"

if [ "$failures" -ne 0 ]; then
  echo "Windows: $failures check(s) failed"
  exit 1
fi
echo "Windows: $golden_cases golden captures (in every format they hold)," \
  "the options, standard input" \
  "and output, several captures and the failure paths give the Linux" \
  "results under Wine"
