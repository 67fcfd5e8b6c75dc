#!/bin/bash
# Archive window benchmark: a 100,000-member Zip archive (the generator of bench/qvtool/list_bench.sh)
# opened in the archive window's list view until its root rows are painted, beside qvtool list of the same
# archive in the same run, pinned to 8 cores; the ratio beyond the empty window's start-up is printed
# (target: 5 or less), then the flat view's sorts and paging and the main thread's worst stalls.
#   bash bench/window/run-bench.sh [BUILD_DIR] [MEMBERS]   (a Release build)
source "$(dirname "$0")/../common.sh"
set -euo pipefail
build=${1:-build/release}
members=${2:-100000}
for t in qvtool qv_window_bench; do
  [ -x "$build/bin/$t" ] || { echo "no $build/bin/$t: build the $t target first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"

qv_bench_many_members "$work/many.zip" "$members"

best_list=""
for _ in 1 2 3; do
  s=$(date +%s.%N); $pin "$build/bin/qvtool" list "$work/many.zip" >/dev/null; e=$(date +%s.%N)
  t=$(awk -v s="$s" -v e="$e" 'BEGIN{printf "%.1f", (e - s) * 1000}')
  if [ -z "$best_list" ] || awk "BEGIN{exit !($t < $best_list)}"; then best_list=$t; fi
done
out=$($pin "$build/bin/qv_window_bench" "$work/many.zip")
echo "$out"
echo "qvtool list: ${best_list} ms"
empty=$(echo "$out" | sed -n 's/^empty window start-up: \([0-9.]*\) ms$/\1/p')
painted=$(echo "$out" | sed -n 's/^painted root rows: \([0-9.]*\) ms.*/\1/p')
bare=$(echo "$out" | sed -n 's/^document load without a window: \([0-9.]*\) ms$/\1/p')
awk -v p="$painted" -v e="$empty" -v l="$best_list" -v b="$bare" 'BEGIN {
  printf "window until painted, beyond the empty window: %.1f ms, ratio to qvtool list %.2f (target 5)\n", p - e, (p - e) / l
  printf "of which the document load alone: ratio to qvtool list %.2f; the window adds %.1f ms to it\n", b / l, p - e - b
}'
echo "$out" | sed -n 's/^sort flat view by tag \([0-9]*\): \([0-9.]*\) ms.*/\1 \2/p' | while read -r tag ms; do
  awk -v t="$tag" -v m="$ms" -v l="$best_list" 'BEGIN { printf "sort by tag %s: ratio to qvtool list %.2f\n", t, m / l }'
done
for peer in ark file-roller; do
  if command -v $peer >/dev/null && command -v xvfb-run >/dev/null; then
    echo "$peer is installed: time it by hand under xvfb-run until its window maps and it idles 0.5 s"
  else
    echo "$peer: not installed, no comparison"
  fi
done
