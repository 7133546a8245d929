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
#   LISTPREP_BENCH_BIG_MB      the large captures of the memory check (1024)
#   LISTPREP_BENCH_COUNT_MB    the capture whose instructions are counted (20)
#   LISTPREP_BENCH_REPORT      where the report goes (default BENCHMARKS.md)
#   TMPDIR                     where the scratch directory goes (default /tmp)
#   LISTPREP_BENCH_TMPFS       a directory in memory for the timings that
#                              leave the file system out (default /dev/shm)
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
count_mb=${LISTPREP_BENCH_COUNT_MB:-20}
case "$count_mb" in '' | *[!0-9]* | 0) echo "LISTPREP_BENCH_COUNT_MB must be 1 or more" >&2; exit 1 ;; esac

scripts/deps.sh cmake make g++ libbenchmark-dev time nlohmann-json3-dev valgrind

echo "== Building (build-bench)"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLISTPREP_BENCH=ON \
  -DLISTPREP_TESTS=OFF >/dev/null
cmake --build build-bench -j2 --target listprep listprep_gen_capture \
  listprep_micro_bench >/dev/null
listprep=$root/build-bench/listprep
gen=$root/build-bench/bench/listprep_gen_capture

scratch=$(mktemp -d "${TMPDIR:-/tmp}/listprep-bench.XXXXXX")
# The same timings in memory, where the file system's own costs (writing
# back, discarding the file replaced) do not blur the figures; without
# room there, on disk again.
tmpfs_root=${LISTPREP_BENCH_TMPFS:-/dev/shm}
memory=""
if [ -d "$tmpfs_root" ] && [ -w "$tmpfs_root" ] &&
  [ "$(df -Pm "$tmpfs_root" | awk 'NR == 2 { print $4 }')" -gt $((3 * size_mb + 256)) ]; then
  memory=$(mktemp -d "$tmpfs_root/listprep-bench.XXXXXX")
fi
trap 'rm -rf "$scratch" ${memory:+"$memory"}' EXIT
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
# Times cat, wc -l and listprep on the capture in the directory $1, with
# its outputs there too; $2 names the rows.
throughput() {
  dir=$1 where=$2
  cp capture "$dir/capture.timed"
  : >"cat.$where.times"
  : >"wc.$where.times"
  : >"listprep.$where.times"
  timed /dev/null "cat '$dir/capture.timed' > '$dir/copy'; wc -l '$dir/capture.timed' > /dev/null"
  timed /dev/null "cd '$dir' && '$listprep' capture.timed > /dev/null 2>&1"
  i=0
  while [ "$i" -lt "$runs" ]; do
    timed "cat.$where.times" "cat '$dir/capture.timed' > '$dir/copy'"
    timed "wc.$where.times" "wc -l '$dir/capture.timed' > /dev/null"
    timed "listprep.$where.times" "cd '$dir' && '$listprep' capture.timed > /dev/null 2>&1"
    i=$((i + 1))
  done
  listing_bytes=$(wc -c <"$dir/newlist.dat")
  rm -f "$dir/capture.timed" "$dir/copy" "$dir/newlist.dat"
}
# The rows of the throughput table for the directory whose timings $1
# names, described as $2.
throughput_rows() {
  c=$(median "cat.$1.times") w=$(median "wc.$1.times") l=$(median "listprep.$1.times")
  echo "| $2 | \`cat CAPTURE > copy\` | ${c} s | $(mib_per_s "$bytes" "$c") | 1.00 | $(median "cat.$1.times.cpu") s |"
  echo "| $2 | \`wc -l CAPTURE\` | ${w} s | $(mib_per_s "$bytes" "$w") | $(ratio "$w" "$c") | $(median "wc.$1.times.cpu") s |"
  echo "| $2 | \`listprep CAPTURE\` | ${l} s | $(mib_per_s "$bytes" "$l") | $(ratio "$l" "$c") | $(median "listprep.$1.times.cpu") s |"
}
echo "== Timing cat, wc -l and listprep, $runs runs each after a warm-up (cores busy with other work: $load_before)"
throughput "$scratch" disk
throughput_table=$(throughput_rows disk disk)
if [ -n "$memory" ]; then
  throughput "$memory" memory
  throughput_table="$(throughput_rows memory memory)
$throughput_table"
  timing_dir=$memory
  cat_s=$(median cat.memory.times)
  lp_s=$(median listprep.memory.times)
else
  timing_dir=$scratch
  cat_s=$(median cat.disk.times)
  lp_s=$(median listprep.disk.times)
fi
entries=$("$listprep" capture | wc -l)
rm -f newlist.dat

# The conversion on 1 and 2 cores and on all of them: listprep converts on
# one thread per core it may run on.
echo "== Scaling: listprep on 1, 2 and all cores"
cores=$(nproc)
chunks=$(((bytes + 1048575) / 1048576))
scaling_rows=""
cp capture "$timing_dir/capture.timed"
if command -v taskset >/dev/null 2>&1; then
  core_counts=1
  [ "$cores" -gt 2 ] && core_counts="$core_counts 2"
  [ "$cores" -gt 1 ] && core_counts="$core_counts $cores"
else
  core_counts=$cores
fi
for n in $core_counts; do
  : >"cores$n.times"
  if [ "$n" = "$cores" ]; then pin=""; else pin="taskset -c 0-$((n - 1))"; fi
  timed /dev/null "cd '$timing_dir' && $pin '$listprep' capture.timed > /dev/null 2>&1"
  i=0
  while [ "$i" -lt "$runs" ]; do
    timed "cores$n.times" "cd '$timing_dir' && $pin '$listprep' capture.timed > /dev/null 2>&1"
    i=$((i + 1))
  done
  n_s=$(median "cores$n.times")
  [ "$n" = 1 ] && one_s=$n_s && one_cpu=$(median "cores$n.times.cpu")
  scaling_rows="$scaling_rows
| $n | ${n_s} s | $(mib_per_s "$bytes" "$n_s") | $(ratio "$n_s" "$cat_s") | $(ratio "$one_s" "$n_s") |"
  echo "$n cores  ${n_s} s  ratio to cat $(ratio "$n_s" "$cat_s")"
done
per_chunk_ms=$(awk -v t="$one_cpu" -v c="$chunks" 'BEGIN { printf "%.2f", 1000 * t / c }')
rm -f "$timing_dir/capture.timed" "$timing_dir/newlist.dat"
load_after=$(other_load)

# Instructions are counted exactly, whatever else the machine does.
echo "== Counting instructions on a ${count_mb} MB realistic capture"
"$gen" --seed 1 "${count_mb}M" counted
valgrind --tool=callgrind --callgrind-out-file=callgrind.out \
  "$listprep" counted >/dev/null 2>callgrind.log
instructions=$(awk '/^(summary|totals):/ { print $2; exit }' callgrind.out)
per_byte=$(awk -v i="$instructions" -v b=$((count_mb * 1048576)) 'BEGIN { printf "%.2f", i / b }')
rm -f counted newlist.dat callgrind.out callgrind.log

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
# The formats other than the listing, as "NAME:FILE", from listprep's own
# table.
formats=$("$listprep" --list=formats | cut -f 1,2 | tr '\t' ':' |
  grep -v '^listing:')
: >listing.times
for format in $formats; do
  format=${format%%:*}
  : >"$format.times"
  timed /dev/null "'$listprep' -f $format capture > /dev/null"
done
i=0
while [ "$i" -lt "$runs" ]; do
  timed listing.times "'$listprep' capture > /dev/null"
  for format in $formats; do
    format=${format%%:*}
    timed "$format.times" "'$listprep' -f $format capture > /dev/null"
  done
  i=$((i + 1))
done
listing_s=$(median listing.times)
format_rows="| \`listing\` | $(wc -c <newlist.dat) | ${listing_s} s | $(mib_per_s "$bytes" "$listing_s") | 1.00 |"
for format in $formats; do
  file=${format#*:}
  format=${format%%:*}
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

echo "== --layout=auto on a ${size_mb} MB capture of other boards' layouts"
"$gen" --kind other-layouts --seed 6 "${size_mb}M" other
# A warm-up that also measures the peak memory, then the median of three
# runs of each.
/usr/bin/time -v "$listprep" -q -l auto -o /dev/null other 2>rss.txt >/dev/null
rss_auto=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' rss.txt)
auto_runs=3
[ "$runs" -ge 3 ] || auto_runs=$runs
: >auto.times
: >auto_design.times
i=0
while [ "$i" -lt "$auto_runs" ]; do
  timed auto.times "'$listprep' -q -l auto -o /dev/null other"
  timed auto_design.times "'$listprep' -q -l auto -o /dev/null capture"
  i=$((i + 1))
done
auto_s=$(median auto.times)
auto_design_s=$(median auto_design.times)
rm -f other
echo "auto  ${auto_s} s  $(mib_per_s $((size_mb * 1048576)) "$auto_s") MiB/s, peak RSS $rss_auto KiB; on the realistic capture ${auto_design_s} s"

echo "== Peak resident memory for 1 MB and ${rss_big_mb} MB captures"
"$gen" --seed 4 1M small
rss_small=$(peak_rss_kib small)
rm -f small newlist.dat
"$gen" --seed 4 "${rss_big_mb}M" big
rss_big=$(peak_rss_kib big)
rm -f big newlist.dat
"$gen" --kind long-entries --seed 5 "${rss_big_mb}M" uncut
rss_uncut=$(peak_rss_kib uncut)
rm -f uncut newlist.dat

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
  echo "run before. On disk the file system spends wall time on that beyond"
  echo "the processor time; in memory (tmpfs) it does not, and what remains is"
  echo "the work itself. \`listprep\` converts a file in chunks on one thread"
  echo "per core, and writes on a thread of its own, so its processor time,"
  echo "which counts all of them, can pass its wall time."
  echo
  echo "| Where | Command | Median | MiB/s | Ratio to cat | Processor |"
  echo "|---|---|---:|---:|---:|---:|"
  echo "$throughput_table"
  echo
  echo "## Scaling"
  echo
  echo "\`listprep CAPTURE\` on the same capture in memory, held to 1 and 2"
  echo "cores with \`taskset\` and on all $cores; median of $runs runs each. It"
  echo "converts on one thread per core it may run on. One core spends"
  echo "$per_chunk_ms ms of processor time per megabyte chunk (reading,"
  echo "converting and writing it): the time on N cores is about the larger of"
  echo "the chunks' time divided by N and the writing of the listing in order."
  echo
  echo "| Cores | Median | MiB/s | Ratio to cat | Speed-up |"
  echo "|---:|---:|---:|---:|---:|$scaling_rows"
  echo
  echo "## Instructions"
  echo
  echo "Counted with \`valgrind --tool=callgrind\` over all threads, converting a"
  echo "generated realistic capture of $count_mb MB: $instructions instructions,"
  echo "**$per_byte per byte** of capture. The count is exact and repeatable, so"
  echo "it shows a change in the work per byte that timings on a busy machine"
  echo "would hide."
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
  echo "## Other boards' layouts"
  echo
  echo "\`listprep -q -l auto -o /dev/null\` on a ${size_mb} MB capture of other"
  echo "boards' layouts (areas of DD-Mon-YY dates with counters, numbered"
  echo "entries with sizes in K, FILES.BBS lists), and on the realistic"
  echo "capture of the default layout; the median of $auto_runs runs after a"
  echo "warm-up. The windows of the capture are read on one thread per core."
  echo
  echo "| Capture | Time | MiB/s | Peak RSS |"
  echo "|---|---:|---:|---:|"
  echo "| ${size_mb} MB, other layouts | ${auto_s} s | $(mib_per_s $((size_mb * 1048576)) "$auto_s") | $rss_auto KiB |"
  echo "| ${size_mb} MB, realistic (default layout) | ${auto_design_s} s | $(mib_per_s "$bytes" "$auto_design_s") | |"
  echo
  echo "## Peak resident memory"
  echo
  echo "Maximum resident set size reported by \`/usr/bin/time -v\`."
  echo
  echo "| Capture | Peak RSS |"
  echo "|---|---:|"
  echo "| 1 MB, realistic | $rss_small KiB |"
  echo "| $rss_big_mb MB, realistic | $rss_big KiB |"
  echo "| $rss_big_mb MB with no line where it may be cut (every line over 199 bytes) | $rss_uncut KiB |"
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
echo "$throughput_table"
echo "listprep  ${lp_s} s, ratio to cat $(ratio "$lp_s" "$cat_s")"
echo "instructions per byte  $per_byte"
echo "peak RSS  1 MB: $rss_small KiB, $rss_big_mb MB: $rss_big KiB, $rss_big_mb MB uncut: $rss_uncut KiB"
echo "Wrote $report"
