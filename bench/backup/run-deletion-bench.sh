#!/bin/bash
# Deletion run benchmark: a due folder holding a copy of the corpus's many/ removed as the run removes
# it, beside rm -rf of an identical copy, in the same run, pinned to 8 cores, best of three. Target: at
# most 1.5 x rm -rf.
#   bash bench/backup/run-deletion-bench.sh [BUILD_DIR] [CORPUS_DIR]   (a Release build)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
corpus=${2:-${TMPDIR:-/tmp}/quova-corpus}
prog=$(qv_bench_program "$build" qv_deletion_bench)
[ -x "$prog" ] || { echo "no qv_deletion_bench in $build: build that target first" >&2; exit 1; }
qv_bench_scratch work
qv_bench_corpus "$corpus"
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"

best_rm="" best_run=""
for i in 1 2 3; do
  cp -r "$corpus/many" "$work/rm$i"
  cp -r "$corpus/many" "$work/run$i"
  sync
  s=$(date +%s.%N); $pin rm -rf "$work/rm$i"; e=$(date +%s.%N)
  t=$(awk -v s="$s" -v e="$e" 'BEGIN{printf "%.1f", (e - s) * 1000}')
  if [ -z "$best_rm" ] || awk "BEGIN{exit !($t < $best_rm)}"; then best_rm=$t; fi
  t=$($pin "$prog" "$work/run$i" | sed -n 's/^removed: \([0-9.]*\) ms$/\1/p')
  [ -n "$t" ] || exit 1
  if [ -z "$best_run" ] || awk "BEGIN{exit !($t < $best_run)}"; then best_run=$t; fi
done
awk -v r="$best_run" -v m="$best_rm" 'BEGIN {
  printf "deletion run: %.1f ms; rm -rf: %.1f ms; ratio %.2f (target 1.5)\n", r, m, r / m }'
