#!/bin/sh
# Builds the Debian package with CPack, checks what it holds and declares,
# unpacks it into a scratch root and runs the unpacked listprep on every
# golden capture, comparing the listing and the console byte for byte.  The
# manual page must render without a warning from groff or mandoc, and the
# version of the package, of --version and of the manual page must agree.
# Installs what it needs and lacks from Debian's packages: cmake, make,
# g++, dpkg-dev, file, gzip, groff-base, mandoc (a second formatter for
# the manual page check), nlohmann-json3-dev (headers only: the package
# does not depend on it) and libsqlite3-dev (the package depends on
# libsqlite3-0 for -f sqlite).
# Usage: scripts/ci-package.sh   (the package is left in build-pkg/)
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh cmake make g++ dpkg-dev file gzip groff-base mandoc \
  nlohmann-json3-dev libsqlite3-dev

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

# Contents: the command, its bash completion, the licence as the copyright
# file and the gzipped manual page, nothing else.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $6}' | sort >"$scratch/contents"
printf '%s\n' "-rwxr-xr-x ./usr/bin/listprep" \
  "-rw-r--r-- ./usr/share/bash-completion/completions/listprep" \
  "-rw-r--r-- ./usr/share/doc/listprep/copyright" \
  "-rw-r--r-- ./usr/share/man/man1/listprep.1.gz" | sort |
  cmp -s - "$scratch/contents" ||
  fail "package contents: $(cat "$scratch/contents")"

# The completion needs bash-completion to be loaded.
[ "$(dpkg-deb -f "$deb" Recommends)" = bash-completion ] ||
  fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"

# Dependencies: the C and C++ runtimes and SQLite, which the executable
# links against.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libgcc-s1 libsqlite3-0; do
  case "$depends" in
    *"$lib"*) ;;
    *) fail "Depends lacks $lib: $depends" ;;
  esac
done

dpkg-deb -x "$deb" "$scratch/root"
listprep="$scratch/root/usr/bin/listprep"

# Runs the unpacked listprep with ARGS in DIR (see golden-captures.sh).
run() {
  dir=$1
  shift
  status=0
  (cd "$dir" && timeout 30 "$listprep" "$@" </dev/null >"$scratch/out" \
    2>"$scratch/err") || status=$?
}
console() {
  cat "$1"
}
. scripts/golden-captures.sh
check_golden_captures

cmp -s "$scratch/root/usr/share/doc/listprep/copyright" LICENSE ||
  fail "copyright file differs from LICENSE"
# The completion loads in bash and completes the options.
bash -c '. "$1" && COMP_WORDS=(listprep --ou) COMP_CWORD=1 &&
  _listprep && [ "${COMPREPLY[*]}" = --output= ]' sh \
  "$scratch/root/usr/share/bash-completion/completions/listprep" ||
  fail "bash completion"

# One version everywhere: the package, --version and the manual page.
version=$(dpkg-deb -f "$deb" Version)
"$listprep" --version | head -n 1 | grep -qx "listprep $version" ||
  fail "--version: $("$listprep" --version | head -n 1), package $version"
grep -q "^\.TH LISTPREP 1 .* \"listprep $version\"" man/listprep.1 ||
  fail "manual page does not say listprep $version"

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
echo "Package: $(basename "$deb") holds the command, its manual page," \
  "completion and copyright; $golden_cases golden captures convert byte" \
  "for byte with the unpacked listprep"
