#!/bin/bash
# Deflate level 9, the level a backup job and a Save as Zip or Zipx add at, in one run:
#   tree add: qvtool add --method deflate --level 9 of many/ beside zip -r -6 and zip -r -9, every tool
#     pinned to the same CPUs, page cache warm, best wall time of N runs, with the CPU time (user +
#     system) of that run and the cores it kept busy; the archive sizes; unzip -t, 7z t, bsdtar and
#     python3 zipfile read our archive back. Target: ours <= 0.6 x the wall time of zip -r -6, the
#     archive no larger than zip -9's.
#   the encoder alone: qv_deflate6_bench over every file of many/ (one encoder reused, as the add does)
#     at level 9 beside zlib's level 9 in the same process: CPU seconds and bytes, both single-threaded.
# The load average is printed at the start and the end: on a loaded machine the figures are indicative
# only, and with the kernel's autogroup scheduling a threaded program gets no more of a busy machine
# than a single-threaded one started from the same session.
# Usage: bench/deflate9/run-tree.sh [BUILD_DIR [CORPUS_DIR]]   (a Release build with bin/qvtool and
#   bin/qv_deflate6_bench; QV_BENCH_CPUS (default 0-7), QV_BENCH_RUNS (default 3) as usual)
set -u
source "$(dirname "$0")/../common.sh"
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/bench-release}
corpus=${2:-/tmp/qv-wcorpus}
cpus=${QV_BENCH_CPUS:-0-7}
runs=${QV_BENCH_RUNS:-3}
build=$(cd "$build" && pwd)
qvtool="$build/bin/qvtool"
encbench=$(qv_bench_program "$build" qv_deflate6_bench)
[ -x "$qvtool" ] || { echo "no qvtool in $build/bin (ninja -C $build qvtool qv_deflate6_bench)"; exit 1; }
for t in zip unzip python3; do command -v $t >/dev/null || { echo "missing peer tool $t"; exit 1; }; done
qv_bench_corpus "$corpus" || { echo "corpus failed"; exit 1; }
qv_bench_scratch tmp

# timed OUT CMD...: best wall ms of $runs runs (in the corpus folder, so every tool stores many/...) and
# the CPU ms of that run; prints "ms cpu status".
timed() {
  local out=$1; shift
  local best="" cpu=0 st=0
  for ((r = 0; r < runs; r++)); do
    rm -f "$tmp/$out"
    local s e t
    s=$(date +%s%N)
    (cd "$corpus" && /usr/bin/time -o "$tmp/.t" -f "%U %S" taskset -c "$cpus" "$@" >/dev/null 2>"$tmp/.err")
    st=$?
    e=$(date +%s%N)
    [ "$st" -ne 0 ] && { echo "  ($1 failed with exit $st: $(head -c 300 "$tmp/.err" | tr '\n' ' '))" >&2; break; }
    t=$(((e - s) / 1000000))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then
      best=$t
      cpu=$(awk '{printf "%d", ($1 + $2) * 1000}' "$tmp/.t")
    fi
  done
  echo "${best:-0} $cpu $st"
}

echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg); cpus $cpus; best of $runs"
echo "corpus: many/ $(find "$corpus/many" -type f | wc -l) files, $(du -sb "$corpus/many" | cut -f1) bytes"
read -r qt qc qst <<<"$(timed q.zip "$qvtool" add "$tmp/q.zip" many --method deflate --level 9)"
read -r z6t z6c _ <<<"$(timed z6.zip zip -q -6 -r "$tmp/z6.zip" many)"
read -r z9t z9c _ <<<"$(timed z9.zip zip -q -9 -r "$tmp/z9.zip" many)"
qs=$(stat -c %s "$tmp/q.zip" 2>/dev/null || echo 0)
z6s=$(stat -c %s "$tmp/z6.zip")
z9s=$(stat -c %s "$tmp/z9.zip")
awk -v qt="$qt" -v qc="$qc" -v z6t="$z6t" -v z6c="$z6c" -v z9t="$z9t" -v z9c="$z9c" -v qs="$qs" -v z6s="$z6s" \
  -v z9s="$z9s" 'BEGIN{
  if (qt < 1) qt = 1
  printf "quova -9   %7d ms  cpu %7d ms (%4.1f cores)  %10d bytes\n", qt, qc, qc / qt, qs
  printf "zip -6 -r  %7d ms  cpu %7d ms (%4.1f cores)  %10d bytes   time ours/zip -6: %.2f (target <= 0.6)\n",
         z6t, z6c, z6c / z6t, z6s, qt / z6t
  printf "zip -9 -r  %7d ms  cpu %7d ms (%4.1f cores)  %10d bytes   time ours/zip -9: %.2f   size ours/zip -9: %.4f (target <= 1)\n",
         z9t, z9c, z9c / z9t, z9s, qt / z9t, qs / z9s
}'
if [ "$qst" -eq 0 ]; then
  unzip -tqq "$tmp/q.zip" >/dev/null 2>&1 && echo "q.zip: unzip -t OK" || echo "q.zip: unzip -t FAILED"
  if command -v 7z >/dev/null; then
    7z t "$tmp/q.zip" >/dev/null 2>&1 && echo "q.zip: 7z t OK" || echo "q.zip: 7z t FAILED"
  fi
  if command -v bsdtar >/dev/null; then
    bsdtar -xOf "$tmp/q.zip" >/dev/null 2>&1 && echo "q.zip: bsdtar OK" || echo "q.zip: bsdtar FAILED"
  fi
  python3 -c "import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)" "$tmp/q.zip" &&
    echo "q.zip: python3 zipfile OK" || echo "q.zip: python3 zipfile FAILED"
fi

if [ -x "$encbench" ]; then
  (cd "$corpus" && find many -type f | sort) >"$tmp/list"
  echo "== the encoder alone, one thread, every file of many/ (level 9 beside zlib 9; streams checked)"
  (cd "$corpus" && taskset -c "${cpus%%[-,]*}" "$encbench" "$tmp/list" 9 9) | sed 's/^/  /'
fi
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
