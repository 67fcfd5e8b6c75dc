#!/bin/bash
# PPMd (Zip method 98) beside 7z in one run, pinned to 8 cores: compression and decompression speed and
# size at the same order and memory, on the first SIZE MiB of big.bin of the shared corpus (default 64)
# and on as much of a tar of the C headers. 7z adds its archive handling and CRC; ours runs the node
# in memory.
# Usage: bench/ppmd/run-bench.sh [CORPUS_DIR] [BUILD_DIR] [SIZE_MIB]   (BUILD_DIR: a Release build)
set -eu
source "$(dirname "$0")/../common.sh"
corpus=${1:-/tmp/qv-corpus}
build=${2:-$(dirname "$0")/../../build/h6-release}
size=${3:-64}
bench=$build/bin/qv_ppmd_bench
[ -x "$bench" ] || { echo "build qv_ppmd_bench first (ninja -C $build qv_ppmd_bench)"; exit 1; }
qv_bench_corpus "$corpus"
qv_bench_scratch work
pin="taskset -c 0-7"
head -c $((size << 20)) "$corpus/big.bin" > "$work/big"
tar cf - -C "$corpus/many" include 2>/dev/null | head -c $((size << 20)) > "$work/headers" || true

extract='
import struct, sys
d = open(sys.argv[1], "rb").read()
flag = struct.unpack("<H", d[6:8])[0]; csz = struct.unpack("<I", d[18:22])[0]
nl, xl = struct.unpack("<HH", d[26:30])
if csz in (0, 0xFFFFFFFF) or flag & 8:
    i = d.rfind(b"PK\x01\x02"); csz = struct.unpack("<I", d[i + 20:i + 24])[0]
open(sys.argv[2], "wb").write(d[30 + nl + xl:30 + nl + xl + csz])'

for file in big headers; do
  in=$work/$file
  for om in "6 16" "8 64" "16 256"; do
    set -- $om; o=$1; m=$2
    # 7z restarts the model (restore method 0) below -mx=7.
    t7c=$(qv_best "rm -f $work/a.zip; 7z a -tzip -mx=5 -m0=PPMd:o=$o:mem=${m}m $work/a.zip $in")
    python3 -c "$extract" "$work/a.zip" "$work/raw7"
    hdr=$(xxd -p -l2 "$work/raw7")
    toc=$(qv_best "$bench c $m $o 0 $in $work/ours")
    t7d=$(qv_best "7z t $work/a.zip")
    tod=$(qv_best "$bench t $work/ours")
    $bench d "$work/ours" "$work/back" >/dev/null
    cmp -s "$work/back" "$in" || echo "  ROUND TRIP FAILED"
    same=$(cmp -s "$work/ours" "$work/raw7" && echo identical || echo "differs (7z header $hdr)")
    echo "== $file $(stat -c %s "$in") bytes, order $o, $m MiB"
    echo "  compress:   ours ${toc}s $(stat -c %s "$work/ours") bytes; 7z ${t7c}s $(stat -c %s "$work/raw7") bytes; speed ratio $(qv_ratio "$t7c" "$toc"); streams $same"
    echo "  decompress: ours ${tod}s; 7z t ${t7d}s; speed ratio $(qv_ratio "$t7d" "$tod")"
  done
done
