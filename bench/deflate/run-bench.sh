#!/bin/bash
# Deflate benchmarks beside the peer tools, in one run, on 8 cores:
#   Inflate of one stream: ours vs libdeflate-gunzip and gzip -d (same gzip file of big.bin);
#   Deflate of one 256 MiB member with 8 coders: level 1 vs pigz -1, level 6 vs 7z -tzip -mx5
#   (speed and size), and 8 coders vs 1 coder.
# Beside 8 coders vs 1 it runs 8 independent one-coder runs at once, one a core: how far this machine
# scales the same work with no sharing at all (cores slow each other under load), the bound for the
# coders' ratio. Load average is printed at the start and end: figures on a busy machine mean little.
# Usage: bench/deflate/run-bench.sh [CORPUS_DIR] [BUILD_DIR]   (BUILD_DIR: a Release build)
#   RUNS=n (default 3): best of n;  ONLY=l1: the level 1 figures only.
set -eu
source "$(dirname "$0")/../common.sh"
corpus=${1:-/tmp/qv-corpus}
build=${2:-$(dirname "$0")/../../build/h5-release}
bench=$build/bin/qv_deflate_bench
[ -x "$bench" ] || { echo "build qv_deflate_bench first (ninja -C $build qv_deflate_bench)"; exit 1; }
qv_bench_corpus "$corpus"
big=$corpus/big.bin
qv_bench_scratch work
pin="taskset -c 0-7"
qv_runs=${RUNS:-3}
mb=$(stat -c %s "$big")

echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# Level 1: 8 coders and 1 coder in turn (best of RUNS each), then the machine's own scaling. Timed
# runs discard their output, as the peers' timed runs do (sizes come from the bench's own count).
l1() {
  local b8="" b1="" t s e
  for _ in $(seq "$qv_runs"); do
    s=$(date +%s.%N); s_l1=$($pin "$bench" deflate "$big" 1 8 | cut -d' ' -f2); e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc); if [ -z "$b8" ] || [ "$(echo "$t < $b8" | bc)" = 1 ]; then b8=$t; fi
    s=$(date +%s.%N); $pin "$bench" deflate "$big" 1 1 >/dev/null; e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc); if [ -z "$b1" ] || [ "$(echo "$t < $b1" | bc)" = 1 ]; then b1=$t; fi
  done
  t_l1=$b8; t_l1s=$b1
  # 8 independent one-coder runs at once, one on each of cores 0-7: the time of the slowest.
  local bi=""
  for _ in $(seq "$qv_runs"); do
    s=$(date +%s.%N)
    for c in 0 1 2 3 4 5 6 7; do taskset -c $c "$bench" deflate "$big" 1 1 >/dev/null & done
    wait
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc); if [ -z "$bi" ] || [ "$(echo "$t < $bi" | bc)" = 1 ]; then bi=$t; fi
  done
  t_ind=$bi
}

if [ "${ONLY:-}" = l1 ]; then
  l1
  echo "level 1: 8 coders ${t_l1}s ($(echo "scale=1; $mb / $t_l1 / 1000000" | bc) MB/s), 1 coder ${t_l1s}s ($(echo "scale=1; $mb / $t_l1s / 1000000" | bc) MB/s)"
  echo "8 coders vs 1: $(qv_ratio "$t_l1s" "$t_l1")x (target >= 6)   8 independent runs at once: ${t_ind}s, the machine scales the work $(echo "scale=2; 8 * $t_l1s / $t_ind" | bc)x"
  echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi

echo "== Inflate of one stream ($(du -h "$big" | cut -f1) big.bin, gzip -6 by libdeflate-gzip)"
libdeflate-gzip -6 -c "$big" > "$work/big.gz"
t_ours=$(qv_best "$bench inflate $work/big.gz gz")
t_ld=$(qv_best "libdeflate-gunzip -c $work/big.gz > /dev/null")
t_gz=$(qv_best "gzip -dc $work/big.gz > /dev/null")
printf "ours %.3fs  libdeflate-gunzip %.3fs  gzip -d %.3fs\n" "$t_ours" "$t_ld" "$t_gz"
echo "ours/libdeflate speed: $(qv_ratio "$t_ld" "$t_ours")  (target >= 0.8)   ours/gzip speed: $(qv_ratio "$t_gz" "$t_ours")  (target >= 2)"

echo "== Deflate of one member, 8 coders"
l1
t_p1=$(qv_best "pigz -1 -p 8 -c $big > /dev/null")
s_p1=$(( $(pigz -1 -p 8 -c "$big" | wc -c) - 18 ))
echo "level 1: $(echo "scale=1; $mb / $t_l1 / 1000000" | bc) MB/s (target >= 300), $s_l1 bytes; pigz -1: $(echo "scale=1; $mb / $t_p1 / 1000000" | bc) MB/s, ~$s_p1 bytes"
echo "level 1 size ours/pigz: $(echo "scale=4; $s_l1 / $s_p1" | bc) (target <= 1)   8 coders vs 1: $(qv_ratio "$t_l1s" "$t_l1")x (target >= 6)"
echo "level 1, 1 coder: $(echo "scale=1; $mb / $t_l1s / 1000000" | bc) MB/s   8 independent one-coder runs at once: ${t_ind}s, the machine scales the work $(echo "scale=2; 8 * $t_l1s / $t_ind" | bc)x"

t_l6=$(qv_best "$bench deflate $big 6 8")
s_l6=$($pin "$bench" deflate "$big" 6 8 | cut -d' ' -f2)
s=$(date +%s.%N); $pin 7z a -tzip -mx5 "$work/z.zip" "$big" >/dev/null; e=$(date +%s.%N)
t_7z=$(echo "$e - $s" | bc)
s_7z=$(python3 -c "import zipfile,sys; print(zipfile.ZipFile(sys.argv[1]).infolist()[0].compress_size)" "$work/z.zip")
t_l6s=$(qv_runs=1 qv_best "$bench deflate $big 6 1")
echo "level 6: ${t_l6}s, $s_l6 bytes; 7z -tzip -mx5: ${t_7z}s, $s_7z bytes"
echo "level 6 speed ours/7z: $(qv_ratio "$t_7z" "$t_l6")x (target >= 6)   size ours/7z: $(echo "scale=4; $s_l6 / $s_7z" | bc) (target <= 1)   8 coders vs 1: $(qv_ratio "$t_l6s" "$t_l6")x (target >= 6)"
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
