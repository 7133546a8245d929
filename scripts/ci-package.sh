#!/bin/sh
# Builds the Debian package with CPack, checks what it holds and declares,
# unpacks it into a scratch root and runs the unpacked listprep on every
# golden capture, comparing the listing and the console byte for byte.  The
# manual page must render without a warning from groff or mandoc.
# Usage: scripts/ci-package.sh   (the package is left in build-pkg/)
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh cmake make g++ dpkg-dev file gzip groff-base mandoc

rm -f build-pkg/*.deb
cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DLISTPREP_TESTS=OFF \
  -DLISTPREP_WERROR=ON >/dev/null
cmake --build build-pkg -j2 >/dev/null
(cd build-pkg && cpack -G DEB >/dev/null)
deb=$(ls build-pkg/listprep_*.deb)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Contents: the command and the gzipped manual page, nothing else.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $6}' >"$scratch/contents"
printf '%s\n' "-rwxr-xr-x ./usr/bin/listprep" \
  "-rw-r--r-- ./usr/share/man/man1/listprep.1.gz" |
  cmp -s - "$scratch/contents" ||
  fail "package contents: $(cat "$scratch/contents")"

# Dependencies: the C and C++ runtimes the executable links against.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libgcc-s1; do
  case "$depends" in
    *"$lib"*) ;;
    *) fail "Depends lacks $lib: $depends" ;;
  esac
done

dpkg-deb -x "$deb" "$scratch/root"
listprep="$scratch/root/usr/bin/listprep"

cases=0
for golden in tests/golden/*/; do
  [ -f "$golden/capture" ] || continue
  cases=$((cases + 1))
  label=$(basename "$golden")
  work="$scratch/$label"
  mkdir "$work"
  cp "$golden/capture" "$work/"
  status=0
  (cd "$work" && "$listprep" capture >"$scratch/out") || status=$?
  [ "$status" -eq 0 ] || fail "$label: exit status $status"
  cmp -s "$work/newlist.dat" "$golden/newlist.dat" ||
    fail "$label: newlist.dat differs"
  cmp -s "$scratch/out" "$golden/console" || fail "$label: console differs"
done
[ "$cases" -gt 0 ] || fail "no golden capture found"

# The manual page as packaged, through both formatters.
gzip -dc "$scratch/root/usr/share/man/man1/listprep.1.gz" >"$scratch/listprep.1"
cmp -s "$scratch/listprep.1" man/listprep.1 || fail "packaged manual page differs"
warnings=$(groff -t -man -ww -z "$scratch/listprep.1" 2>&1) ||
  fail "groff failed"
[ -z "$warnings" ] || fail "groff: $warnings"
mandoc -T lint -W warning "$scratch/listprep.1" || fail "mandoc lint"

if [ "$failures" -ne 0 ]; then
  echo "Package: $failures check(s) failed"
  exit 1
fi
echo "Package: $(basename "$deb") holds the command and its manual page;" \
  "$cases golden captures convert byte for byte with the unpacked listprep"
