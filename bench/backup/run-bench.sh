#!/bin/bash
# Backup job benchmark: a job of the corpus's many/ (a new Zip archive, the default filter, no window)
# beside `zip -r -6` of the same tree in the same run, warm cache, pinned to 8 cores, best of three.
# Targets: the job at most 0.6 x zip's time, its archive within 2 % of zip's, its private folder at most
# twice the tree; with the progress window, no main-thread stall over 50 ms. qvtool add at the zip adds'
# own method and level (Deflate, 9) shows what the engine alone takes for the same archive.
#   bash bench/backup/run-bench.sh [BUILD_DIR] [CORPUS_DIR]   (a Release build)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
corpus=${2:-${TMPDIR:-/tmp}/quova-corpus}
prog=$(qv_bench_program "$build" qv_backup_bench)
[ -x "$prog" ] || { echo "no qv_backup_bench in $build: build that target first" >&2; exit 1; }
qv_bench_scratch work
qv_bench_corpus "$corpus"
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
tree=$(du -sb "$corpus/many" | cut -f1)
find "$corpus/many" -type f -exec cat {} + >/dev/null 2>&1 || true  # a warm cache

best_zip=""
for i in 1 2 3; do
  rm -f "$work/zip.zip"
  s=$(date +%s.%N); (cd "$corpus" && $pin zip -r -6 -q "$work/zip.zip" many); e=$(date +%s.%N)
  t=$(awk -v s="$s" -v e="$e" 'BEGIN{printf "%.1f", (e - s) * 1000}')
  if [ -z "$best_zip" ] || awk "BEGIN{exit !($t < $best_zip)}"; then best_zip=$t; fi
done
zip_size=$(stat -c %s "$work/zip.zip")

# The engine alone at the zip adds' own method and level (Deflate, 9), for what the job adds to it.
qvtool=$(qv_bench_program "$build" qvtool)
best_tool=""
if [ -x "$qvtool" ]; then
  for i in 1 2 3; do
    rm -f "$work/tool.zip"
    s=$(date +%s.%N); $pin "$qvtool" add "$work/tool.zip" "$corpus/many" --method deflate --level 9 >/dev/null; e=$(date +%s.%N)
    t=$(awk -v s="$s" -v e="$e" 'BEGIN{printf "%.1f", (e - s) * 1000}')
    if [ -z "$best_tool" ] || awk "BEGIN{exit !($t < $best_tool)}"; then best_tool=$t; fi
  done
  rm -f "$work/tool.zip"
fi

best_job="" line=""
for i in 1 2 3; do
  rm -rf "$work/out$i"
  l=$($pin "$prog" "$corpus/many" "$work/out$i")
  t=$(echo "$l" | sed -n 's/^job succeeded: \([0-9.]*\) ms.*/\1/p')
  [ -n "$t" ] || { echo "$l"; exit 1; }
  if [ -z "$best_job" ] || awk "BEGIN{exit !($t < $best_job)}"; then best_job=$t; line=$l; fi
  rm -rf "$work/out$i"
done
echo "$line"
size=$(echo "$line" | sed -n 's/.*archive \([0-9]*\) bytes.*/\1/p')
peak=$(echo "$line" | sed -n 's/.*at most \([0-9]*\) bytes.*/\1/p')
awk -v j="$best_job" -v z="$best_zip" -v s="$size" -v zs="$zip_size" -v p="$peak" -v t="$tree" -v q="$best_tool" 'BEGIN {
  printf "zip -r -6: %.1f ms, %d bytes\n", z, zs
  if (q != "") printf "qvtool add --method deflate --level 9: %.1f ms (job / qvtool %.2f)\n", q, j / q
  printf "job / zip time %.2f (target 0.6); archive / zip %.3f (within 2 %%); private folder / tree %.2f (target 2)\n", j / z, s / zs, p / t
}'
$pin "$prog" "$corpus/many" "$work/window" --window
