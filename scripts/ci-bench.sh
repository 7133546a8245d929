#!/bin/sh
# Runs the benchmark end to end on small captures, so that the generator,
# the micro-benchmarks and bench/run.sh keep working.  Times are not
# checked; the report goes to a scratch file, not to BENCHMARKS.md.
# Usage: scripts/ci-bench.sh
set -eu
cd "$(dirname "$0")/.."
report=$(mktemp "${TMPDIR:-/tmp}/listprep-bench-report.XXXXXX")
trap 'rm -f "$report"' EXIT
LISTPREP_BENCH_REPORT=$report LISTPREP_BENCH_RUNS=1 LISTPREP_BENCH_BIG_MB=8 LISTPREP_BENCH_COUNT_MB=1 \
  LISTPREP_BENCH_MICRO_TIME=0.01 bench/run.sh 4
for heading in '## Throughput' '## Scaling' '## Instructions' \
  '## Formats' '## Screen replay' "## Other boards' layouts" \
  '## Cost against size' \
  '## Peak resident memory' '## Micro-benchmarks'; do
  grep -q "^$heading" "$report" || {
    echo "The report lacks \"$heading\"" >&2
    exit 1
  }
done
grep -q 'BM_ConvertRealistic' "$report"
echo "Benchmark smoke run: report complete"
