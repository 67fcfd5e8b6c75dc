#!/bin/bash
# Tree add at Deflate level 6 only: qvtool add beside 7z a -tzip -mx5 -mmt=8 and zip -6 -r, pinned to
# the same CPUs, best of N wall times, with user+system CPU and the archive sizes, in one run.
# Usage: bench/deflate6/run-tree.sh [BUILD_DIR [CORPUS_DIR]]   (QV_BENCH_CPUS, QV_BENCH_RUNS as usual)
set -u
source "$(dirname "$0")/../common.sh"
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/bench-release}
corpus=${2:-/tmp/qv-wcorpus}
cpus=${QV_BENCH_CPUS:-0-7}
runs=${QV_BENCH_RUNS:-3}
level=${QV_BENCH_LEVEL:-6}
build=$(cd "$build" && pwd)
qvtool="$build/bin/qvtool"
[ -x "$qvtool" ] || { echo "no qvtool in $build/bin"; exit 1; }
qv_bench_corpus "$corpus" || { echo "corpus failed"; exit 1; }
qv_bench_scratch tmp

# timed OUT CMD...: best wall ms of $runs runs and the CPU seconds of that run; prints "ms cpu".
timed() {
  local out=$1; shift
  local best="" cpu=""
  for ((r = 0; r < runs; r++)); do
    rm -f "$tmp/$out"
    local s e t
    s=$(date +%s%N)
    (cd "$corpus" && /usr/bin/time -o "$tmp/.t" -f "%U %S" taskset -c "$cpus" "$@" >/dev/null 2>"$tmp/.err") ||
      { echo "failed: $(head -c 300 "$tmp/.err")" >&2; echo "0 0"; return; }
    e=$(date +%s%N)
    t=$(((e - s) / 1000000))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then
      best=$t
      cpu=$(awk '{print $1 + $2}' "$tmp/.t")
    fi
  done
  echo "$best $cpu"
}
echo "load: $(uptime | sed 's/.*load/load/')"
read -r qt qc <<<"$(timed q.zip "$qvtool" add "$tmp/q.zip" many --method deflate --level "$level")"
read -r st sc <<<"$(timed 7.zip 7z a -tzip -mx5 -mmt=8 -bso0 -bsp0 "$tmp/7.zip" many)"
read -r zt zc <<<"$(timed z.zip zip -q -6 -r "$tmp/z.zip" many)"
qs=$(stat -c %s "$tmp/q.zip"); ss=$(stat -c %s "$tmp/7.zip"); zs=$(stat -c %s "$tmp/z.zip")
awk -v qt="$qt" -v qc="$qc" -v st="$st" -v sc="$sc" -v zt="$zt" -v zc="$zc" -v qs="$qs" -v ss="$ss" -v zs="$zs" -v l="$level" 'BEGIN{
  if (qt < 1) qt = 1
  printf "quova -%s  %6d ms  cpu %6.2f s  %d bytes\n", l, qt, qc, qs
  printf "7z -mx5    %6d ms  cpu %6.2f s  %d bytes   speed ratio %.2f x (target 1.5), size ratio %.4f (target <= 1)\n", st, sc, ss, st/qt, qs/ss
  printf "zip -6 -r  %6d ms  cpu %6.2f s  %d bytes   speed ratio %.2f x (target 4)\n", zt, zc, zs, zt/qt
}'
unzip -tqq "$tmp/q.zip" >/dev/null 2>&1 && echo "q.zip: unzip -t OK" || echo "q.zip: unzip -t FAILED"
