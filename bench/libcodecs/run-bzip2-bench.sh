#!/bin/bash
# bzip2 beside the bzip2 tool, runs interleaved so that both meet the same machine load:
#   compression -9 through the node vs bzip2 -9 (same libbz2: the output must be identical);
#   decompression through the node (blocks on worker threads) vs bzip2 -dc;
#   extraction through the .bz2 archive class (qv_readonly_bench, whose node decodes blocks on worker
#   threads) vs bzip2 -dc > file, on the 256 MiB mixed text/random file of the read-only benchmark;
#   for information, lbzip2 -dc and pbzip2 -dc (multi-threaded tools) on the same file, when installed.
# Everything runs pinned to cores 0-7.
# Prints the best of RUNS (default 3) wall-clock seconds of each and the ratios (ours / tool time;
# target <= 1.0 for extraction, <= 1.1 for the node).
# Usage: bench/libcodecs/run-bzip2-bench.sh [BUILD_DIR] [MIB]   (BUILD_DIR: a Release build)
set -eu
source "$(dirname "$0")/../common.sh"
build=${1:-$(dirname "$0")/../../build/p1-release}
mib=${2:-256}
codec=$build/bin/qv_codec_bench
readonly_bench=$build/bin/qv_readonly_bench
for b in "$codec" "$readonly_bench"; do
  [ -x "$b" ] || { echo "build $(basename "$b") first (ninja -C $build $(basename "$b"))"; exit 1; }
done
qv_bench_scratch work
pin="taskset -c 0-7"
runs=${RUNS:-3}

qv_bench_mixed "$work/data" "$mib"
bzip2 -9 -c "$work/data" > "$work/data.bz2"

secs() {
  local s e
  s=$(date +%s.%N); eval "$pin $*" >/dev/null; e=$(date +%s.%N)
  echo "$e - $s" | bc
}
min() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc)" = 1 ]; then echo "$2"; else echo "$1"; fi; }

c_ours="" c_tool="" d_ours="" d_tool="" x_ours="" x_tool="" l_tool="" p_tool=""
for _ in $(seq "$runs"); do
  c_tool=$(min "$c_tool" "$(secs "bzip2 -9 -c $work/data > $work/tool.bz2")")
  c_ours=$(min "$c_ours" "$(secs "$codec bzip2 c 9 1 $work/data $work/ours.bz2")")
  d_tool=$(min "$d_tool" "$(secs "bzip2 -dc $work/data.bz2 > /dev/null")")
  d_ours=$(min "$d_ours" "$(secs "$codec bzip2 d 0 1 $work/data.bz2")")
  x_tool=$(min "$x_tool" "$(secs "bzip2 -dc $work/data.bz2 > $work/peer.out")")
  rm -rf "$work/out"
  t=$($pin "$readonly_bench" bzip2 "$work/data.bz2" "$work/out" 1 | sed 's/.*extract \([0-9.]*\) s/\1/')
  x_ours=$(min "$x_ours" "$t")
  if command -v lbzip2 >/dev/null; then l_tool=$(min "$l_tool" "$(secs "lbzip2 -dc -n 8 $work/data.bz2 > $work/peer.out")"); fi
  if command -v pbzip2 >/dev/null; then p_tool=$(min "$p_tool" "$(secs "pbzip2 -dc -p8 $work/data.bz2 > $work/peer.out")"); fi
done
cmp -s "$work/tool.bz2" "$work/ours.bz2" && same=identical || same=DIFFERENT
cmp -s "$work/data" "$(ls -d "$work"/out/* | head -1)" || { echo "extracted data differs"; exit 1; }
echo "== bzip2, $mib MiB mixed file, best of $runs, load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "compress -9:   ours ${c_ours}s  bzip2 ${c_tool}s  ours/tool time $(qv_ratio "$c_ours" "$c_tool")  output $same"
echo "decompress:    ours ${d_ours}s  bzip2 -dc ${d_tool}s  ours/tool time $(qv_ratio "$d_ours" "$d_tool")"
echo "extract .bz2:  ours ${x_ours}s  bzip2 -dc ${x_tool}s  ours/tool time $(qv_ratio "$x_ours" "$x_tool")  (target <= 1.0)"
[ -n "$l_tool" ] && echo "for information: lbzip2 -dc -n 8 ${l_tool}s  ours/lbzip2 time $(qv_ratio "$x_ours" "$l_tool")"
[ -n "$p_tool" ] && echo "for information: pbzip2 -dc -p8 ${p_tool}s  ours/pbzip2 time $(qv_ratio "$x_ours" "$p_tool")"
exit 0
