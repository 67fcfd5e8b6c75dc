#!/bin/bash
# Drop window copies beside cp -r: 2,000 files of 2 GiB in all (one of 1 GiB, the rest about 0.5 MiB
# each), copied as the drop window copies them and by cp -r into a fresh folder, in turns in the same
# run, best of three each, warm cache, pinned to 8 cores. Target: the copies at least 0.8 x cp's speed
# (their time at most 1.25 x cp's), and no main-thread stall over 50 ms.
#   bash bench/drop/run-bench.sh [BUILD_DIR]   (a Release build)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
prog=$(qv_bench_program "$build" qv_drop_copy_bench)
[ -x "$prog" ] || { echo "no qv_drop_copy_bench in $build: build that target first" >&2; exit 1; }
qv_bench_scratch work
mkdir -p "$work/dropped" "$work/tmp"
head -c 1073741824 /dev/urandom > "$work/dropped/big.bin"
(cd "$work/dropped" && split -d -a 4 -n 1999 big.bin f)
count=$(ls "$work/dropped" | wc -l)
cat "$work/dropped"/* > /dev/null  # a warm cache
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
best_cp="" best_q="" line=""
for i in 1 2 3; do
  rm -rf "$work/cp"; mkdir "$work/cp"; sync
  s=$(date +%s.%N); $pin cp -r "$work/dropped/." "$work/cp/"; e=$(date +%s.%N)
  t=$(awk -v s="$s" -v e="$e" 'BEGIN{printf "%.1f", (e - s) * 1000}')
  if [ -z "$best_cp" ] || awk "BEGIN{exit !($t < $best_cp)}"; then best_cp=$t; fi
  rm -rf "$work/cp"; sync
  l=$(TMPDIR="$work/tmp" $pin "$prog" "$work/dropped")
  t=$(echo "$l" | sed -n 's/^copies: \([0-9.]*\) ms.*/\1/p')
  [ -n "$t" ] || { echo "$l"; exit 1; }
  if [ -z "$best_q" ] || awk "BEGIN{exit !($t < $best_q)}"; then best_q=$t; line=$l; fi
done
echo "$line"
awk -v q="$best_q" -v c="$best_cp" -v n="$count" 'BEGIN {
  printf "cp -r: %.1f ms for %d files\n", c, n
  printf "drop copies / cp time %.2f (target at most 1.25, i.e. 0.8 x the speed)\n", q / c
}'
