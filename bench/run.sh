#!/bin/sh
# Benchmarks listprep against cat and wc on a generated capture, and each
# output format against the listing, and writes
# the figures to BENCHMARKS.md.
#
# Usage: bench/run.sh [SIZE_MB]
#   SIZE_MB  size of the realistic capture that is timed (default 200)
# Environment:
#   LISTPREP_BENCH_RUNS        timed runs of each command (default 9)
#   LISTPREP_BENCH_MICRO       0 skips the micro-benchmarks
#   LISTPREP_BENCH_MICRO_TIME  seconds each micro-benchmark runs (default 0.2)
#   LISTPREP_BENCH_BIG_MB      the large capture of the memory check (1024)
#   LISTPREP_BENCH_REPORT      where the report goes (default BENCHMARKS.md)
#   TMPDIR                     where the scratch directory goes (default /tmp)
#
# Installs what it needs from Debian's packages, builds in build-bench/, and
# works in a scratch directory that is removed at the end.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)

size_mb=${1:-200}
runs=${LISTPREP_BENCH_RUNS:-9}
case "$size_mb" in '' | *[!0-9]*) echo "SIZE_MB must be a whole number" >&2; exit 1 ;; esac
case "$runs" in '' | *[!0-9]* | 0) echo "LISTPREP_BENCH_RUNS must be 1 or more" >&2; exit 1 ;; esac
rss_big_mb=${LISTPREP_BENCH_BIG_MB:-1024}
micro_time=${LISTPREP_BENCH_MICRO_TIME:-0.2}
report=${LISTPREP_BENCH_REPORT:-BENCHMARKS.md}
case "$report" in /*) ;; *) report=$root/$report ;; esac
case "$rss_big_mb" in '' | *[!0-9]* | 0) echo "LISTPREP_BENCH_BIG_MB must be 1 or more" >&2; exit 1 ;; esac

scripts/deps.sh cmake make g++ libbenchmark-dev time nlohmann-json3-dev

echo "== Building (build-bench)"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLISTPREP_BENCH=ON \
  -DLISTPREP_TESTS=OFF >/dev/null
cmake --build build-bench -j2 --target listprep listprep_gen_capture \
  listprep_micro_bench >/dev/null
listprep=$root/build-bench/listprep
gen=$root/build-bench/bench/listprep_gen_capture

scratch=$(mktemp -d "${TMPDIR:-/tmp}/listprep-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' INT TERM

# The capture, its copy and its listing, or the 1 GB capture and its
# listing, with room to spare.
need_mb=$((3 * size_mb))
[ "$need_mb" -ge $((2 * rss_big_mb)) ] || need_mb=$((2 * rss_big_mb))
need_mb=$((need_mb + 256))
free_mb=$(df -Pm "$scratch" | awk 'NR == 2 { print $4 }')
if [ "$free_mb" -lt "$need_mb" ]; then
  echo "Not enough room in $scratch: $free_mb MB free, $need_mb MB needed" >&2
  exit 1
fi
cd "$scratch"

# Share of the machine's cores that other processes keep busy, sampled
# over two quiet seconds.
other_load() {
  set -- $(awk '/^cpu / { print $2 + $3 + $4 + $7 + $8, $5 + $6 }' /proc/stat)
  busy0=$1 idle0=$2
  sleep 2
  set -- $(awk '/^cpu / { print $2 + $3 + $4 + $7 + $8, $5 + $6 }' /proc/stat)
  awk -v b="$(($1 - busy0))" -v i="$(($2 - idle0))" -v n="$(nproc)" \
    'BEGIN { if (b + i == 0) print "0.00"; else printf "%.2f\n", n * b / (b + i) }'
}

now_ns() { date +%s%N; }

# Runs the shell command $2 and appends its wall time in seconds to the
# file $1, and its processor time (user and system) to $1.cpu.
timed() {
  t0=$(now_ns)
  /usr/bin/time -f '%U %S' -o cpu.last sh -c "$2"
  t1=$(now_ns)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }' >>"$1"
  awk '{ printf "%.2f\n", $1 + $2 }' cpu.last >>"$1.cpu"
}

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); print v[m] }'; }
mib_per_s() { awk -v b="$1" -v s="$2" 'BEGIN { printf "%.0f", b / 1048576 / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

peak_rss_kib() {
  /usr/bin/time -v "$listprep" "$1" 2>rss.txt >/dev/null
  awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' rss.txt
}

echo "== Generating a ${size_mb} MB realistic capture"
"$gen" --seed 1 "${size_mb}M" capture
bytes=$(wc -c <capture)
lines=$(wc -l <capture)

load_before=$(other_load)
echo "== Timing cat, wc -l and listprep, $runs runs each after a warm-up (cores busy with other work: $load_before)"
: >cat.times
: >wc.times
: >listprep.times
: >cat.times.cpu
: >wc.times.cpu
: >listprep.times.cpu
timed /dev/null 'cat capture > copy; wc -l capture > /dev/null'
timed /dev/null "'$listprep' capture > /dev/null"
i=0
while [ "$i" -lt "$runs" ]; do
  timed cat.times 'cat capture > copy'
  timed wc.times 'wc -l capture > /dev/null'
  timed listprep.times "'$listprep' capture > /dev/null"
  i=$((i + 1))
done
load_after=$(other_load)
listing_bytes=$(wc -c <newlist.dat)
entries=$("$listprep" capture | wc -l)
cat_s=$(median cat.times)
wc_s=$(median wc.times)
lp_s=$(median listprep.times)
cat_cpu=$(median cat.times.cpu)
wc_cpu=$(median wc.times.cpu)
lp_cpu=$(median listprep.times.cpu)
rm -f copy newlist.dat

echo "== Screen replay: a plain capture with and without --screen, a colour capture with it"
# The realistic capture without its escape sequences, tabs and backspaces:
# nothing in it for a replay to do.
LC_ALL=C sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' capture | tr '\t\b' '  ' >plain
"$gen" --kind colour --seed 1 "${size_mb}M" colour
: >plain.times
: >plain-screen.times
: >colour-screen.times
timed /dev/null "'$listprep' plain > /dev/null; '$listprep' --screen colour > /dev/null"
i=0
while [ "$i" -lt "$runs" ]; do
  timed plain.times "'$listprep' plain > /dev/null"
  timed plain-screen.times "'$listprep' --screen plain > /dev/null"
  timed colour-screen.times "'$listprep' --screen colour > /dev/null"
  i=$((i + 1))
done
plain_bytes=$(wc -c <plain)
colour_bytes=$(wc -c <colour)
plain_s=$(median plain.times)
plain_screen_s=$(median plain-screen.times)
colour_screen_s=$(median colour-screen.times)
rm -f plain colour newlist.dat

# The other output formats on the same capture, against the listing; each
# writes its own default file beside the capture.
echo "== Timing the formats, $runs runs each after a warm-up"
formats="files-bbs csv json"
: >listing.times
for format in $formats; do
  : >"$format.times"
  timed /dev/null "'$listprep' -f $format capture > /dev/null"
done
i=0
while [ "$i" -lt "$runs" ]; do
  timed listing.times "'$listprep' capture > /dev/null"
  for format in $formats; do
    timed "$format.times" "'$listprep' -f $format capture > /dev/null"
  done
  i=$((i + 1))
done
listing_s=$(median listing.times)
format_rows="| \`listing\` | $(wc -c <newlist.dat) | ${listing_s} s | $(mib_per_s "$bytes" "$listing_s") | 1.00 |"
for format in $formats; do
  case $format in
    files-bbs) file=files.bbs ;;
    csv) file=newlist.csv ;;
    json) file=newlist.jsonl ;;
  esac
  format_s=$(median "$format.times")
  format_rows="$format_rows
| \`$format\` | $(wc -c <"$file") | ${format_s} s | $(mib_per_s "$bytes" "$format_s") | $(ratio "$format_s" "$listing_s") |"
  echo "$format  ${format_s} s  $(mib_per_s "$bytes" "$format_s") MiB/s  ratio to listing $(ratio "$format_s" "$listing_s")"
  rm -f "$file"
done
rm -f newlist.dat

echo "== Linear cost: long descriptions and long lines"
"$gen" --kind long-descriptions --seed 2 "${size_mb}M" long-descriptions
: >desc.times
timed /dev/null "'$listprep' long-descriptions > /dev/null"
timed desc.times "'$listprep' long-descriptions > /dev/null"
timed desc.times "'$listprep' long-descriptions > /dev/null"
timed desc.times "'$listprep' long-descriptions > /dev/null"
desc_s=$(median desc.times)
rm -f long-descriptions newlist.dat
for mb in 10 100; do
  "$gen" --kind long-line --seed 3 "${mb}M" "line$mb"
  : >"line$mb.times"
  timed /dev/null "'$listprep' line$mb > /dev/null"
  timed "line$mb.times" "'$listprep' line$mb > /dev/null"
  timed "line$mb.times" "'$listprep' line$mb > /dev/null"
  timed "line$mb.times" "'$listprep' line$mb > /dev/null"
  rm -f "line$mb" newlist.dat
done
line10_s=$(median line10.times)
line100_s=$(median line100.times)

echo "== Peak resident memory for 1 MB and ${rss_big_mb} MB captures"
"$gen" --seed 4 1M small
rss_small=$(peak_rss_kib small)
rm -f small newlist.dat
"$gen" --seed 4 "${rss_big_mb}M" big
rss_big=$(peak_rss_kib big)
rm -f big newlist.dat
rss_diff=$((rss_big - rss_small))

micro_out=""
micro_library_debug=no
if [ "${LISTPREP_BENCH_MICRO:-1}" != 0 ]; then
  echo "== Micro-benchmarks"
  # Run by its path from the top of the tree: Google Benchmark prints the
  # path it was started by, and the report names no directory of this
  # machine.
  (cd "$root" && build-bench/bench/listprep_micro_bench \
    --benchmark_min_time="$micro_time") >micro.txt 2>&1
  micro_out=$(cat micro.txt)
  if grep -q 'Library was built as DEBUG' micro.txt; then
    micro_library_debug=yes
  fi
fi

cores=$(nproc)
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
mem=$(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
if git -C "$root" diff --quiet HEAD -- src 2>/dev/null; then
  tree="$commit"
else
  tree="$commit with uncommitted changes in src/"
fi
loaded=$(awk -v a="$load_before" -v b="$load_after" \
  'BEGIN { m = a > b ? a : b; if (m >= 0.5) print "yes"; else print "no" }')

{
  echo "# Benchmarks"
  echo
  echo "Written by \`bench/run.sh $size_mb\` on $(date -u '+%Y-%m-%d %H:%M UTC'), source $tree."
  echo "Do not edit by hand: run the command again."
  echo
  echo "## Machine"
  echo
  echo "- $cores cores: $cpu"
  echo "- memory: $mem"
  echo "- other load: $load_before cores busy with other work just before the"
  echo "  timed runs, $load_after just after (loaded: $loaded). Ratios are"
  echo "  measured side by side in one run, so they hold up better than the"
  echo "  absolute times on a loaded machine."
  echo
  echo "## Throughput"
  echo
  echo "A generated realistic capture of $bytes bytes ($lines lines, $entries"
  echo "entries; the listing is $listing_bytes bytes). Each command ran $runs times after a"
  echo "warm-up, interleaved, on the same cached file; the table shows the"
  echo "median wall time, and the median processor time (user and system,"
  echo "10 ms steps). \`listprep\` writes its listing beside the capture and its"
  echo "console to /dev/null; \`cat\` writes a copy. Both replace the file of the"
  echo "run before, and the file system spends wall time on that beyond the"
  echo "processor time. \`listprep\` reads and writes on threads of their own"
  echo "beside the conversion, so its processor time, which counts all of them,"
  echo "can pass its wall time."
  echo
  echo "| Command | Median | MiB/s | Ratio to cat | Processor |"
  echo "|---|---:|---:|---:|---:|"
  echo "| \`cat CAPTURE > copy\` | ${cat_s} s | $(mib_per_s "$bytes" "$cat_s") | 1.00 | ${cat_cpu} s |"
  echo "| \`wc -l CAPTURE\` | ${wc_s} s | $(mib_per_s "$bytes" "$wc_s") | $(ratio "$wc_s" "$cat_s") | ${wc_cpu} s |"
  echo "| \`listprep CAPTURE\` | ${lp_s} s | $(mib_per_s "$bytes" "$lp_s") | $(ratio "$lp_s" "$cat_s") | ${lp_cpu} s |"
  echo
  echo "## Screen replay"
  echo
  echo "\`--screen\` replays each line that holds an escape sequence, a backspace,"
  echo "a tab or a bare CR; other lines are copied. The plain capture is the"
  echo "realistic one without its escape sequences, tabs and backspaces; the"
  echo "colour capture draws the same kind of screens with colour codes on"
  echo "every line, cursor moves in place of blanks and erased pause prompts."
  echo "Median of $runs runs each, interleaved."
  echo
  echo "| Capture | Command | Median | MiB/s | Ratio to plain |"
  echo "|---|---|---:|---:|---:|"
  echo "| plain, $plain_bytes bytes | \`listprep\` | ${plain_s} s | $(mib_per_s "$plain_bytes" "$plain_s") | 1.00 |"
  echo "| plain | \`listprep --screen\` | ${plain_screen_s} s | $(mib_per_s "$plain_bytes" "$plain_screen_s") | $(ratio "$plain_screen_s" "$plain_s") |"
  echo "| colour, $colour_bytes bytes | \`listprep --screen\` | ${colour_screen_s} s | $(mib_per_s "$colour_bytes" "$colour_screen_s") | $(ratio "$colour_screen_s" "$plain_s") |"
  echo
  echo "## Formats"
  echo
  echo "The same capture written in each format with \`-f FORMAT\` to the"
  echo "format's default file, $runs runs each after a warm-up, interleaved;"
  echo "median wall time. The ratio is to the listing timed in the same runs."
  echo "\`csv\` and \`json\` also convert the text to UTF-8 and quote or escape it."
  echo
  echo "| Format | Output bytes | Median | MiB/s | Ratio to listing |"
  echo "|---|---:|---:|---:|---:|"
  echo "$format_rows"
  echo
  echo "## Cost against size"
  echo
  echo "Median of three runs each. A longer line must not lower the MiB/s: that"
  echo "would mean time growing faster than the length of the line (the short"
  echo "run of the 10 MB line is mostly the start of the program). Descriptions"
  echo "cut at 4999 characters cost no more per byte than ordinary entries when"
  echo "their MiB/s is not below that of the realistic capture."
  echo
  echo "| Capture | Median | MiB/s |"
  echo "|---|---:|---:|"
  echo "| ${size_mb} MB, every entry with a description past 4999 characters | ${desc_s} s | $(mib_per_s $((size_mb * 1048576)) "$desc_s") |"
  echo "| one line of 10 MB | ${line10_s} s | $(mib_per_s $((10 * 1048576)) "$line10_s") |"
  echo "| one line of 100 MB | ${line100_s} s | $(mib_per_s $((100 * 1048576)) "$line100_s") |"
  echo
  echo "## Peak resident memory"
  echo
  echo "Maximum resident set size reported by \`/usr/bin/time -v\`."
  echo
  echo "| Capture | Peak RSS |"
  echo "|---|---:|"
  echo "| 1 MB | $rss_small KiB |"
  echo "| $rss_big_mb MB | $rss_big KiB |"
  echo "| difference | $rss_diff KiB |"
  if [ -n "$micro_out" ]; then
    echo
    echo "## Micro-benchmarks"
    echo
    echo "\`build-bench/bench/listprep_micro_bench --benchmark_min_time=$micro_time\`"
    echo "(Google Benchmark; BigO lines fit the time against the size argument)."
    echo "The benchmarks and the library they time are built as Release."
    if [ "$micro_library_debug" = yes ]; then
      echo "The DEBUG warning below is about Google Benchmark's own shared"
      echo "library: Debian's libbenchmark is compiled without NDEBUG, so its"
      echo "internal checks are on. The timed loops are expanded from its header"
      echo "into the Release build, so the figures are not debug timings."
    fi
    echo
    echo '```'
    echo "$micro_out"
    echo '```'
  fi
} >"$report"

echo
echo "cat       ${cat_s} s  $(mib_per_s "$bytes" "$cat_s") MiB/s"
echo "wc -l     ${wc_s} s  $(mib_per_s "$bytes" "$wc_s") MiB/s  ratio $(ratio "$wc_s" "$cat_s")"
echo "listprep  ${lp_s} s  $(mib_per_s "$bytes" "$lp_s") MiB/s  ratio $(ratio "$lp_s" "$cat_s")"
echo "peak RSS  1 MB: $rss_small KiB, $rss_big_mb MB: $rss_big KiB"
echo "Wrote $report"
