#!/bin/bash
# Benchmarks of the library-backed codec nodes beside their command-line tools, in one run, on 8 cores,
# over big.bin of the shared corpus (256 MiB):
#   xz compression with 8 threads: ours vs xz -T8 with the same LZMA2 options (speed and size);
#   LZMA decoding: our Zip LZMA decoder vs xz -d of an .lzma file with the same options;
#   xz decoding: ours vs xz -d;
#   bzip2 and Zstandard compression and decompression: ours vs bzip2 and zstd.
# Usage: bench/libcodecs/run-bench.sh [CORPUS_DIR] [BUILD_DIR]   (BUILD_DIR: a Release build)
set -eu
source "$(dirname "$0")/../common.sh"
corpus=${1:-/tmp/qv-corpus}
build=${2:-$(dirname "$0")/../../build/h7-release}
bench=$build/bin/qv_codec_bench
[ -x "$bench" ] || { echo "build qv_codec_bench first (ninja -C $build qv_codec_bench)"; exit 1; }
qv_bench_corpus "$corpus"
big=$corpus/big.bin
qv_bench_scratch work
pin="taskset -c 0-7"
mbs() { echo "scale=1; $(stat -c %s "$big") / $1 / 1000000" | bc; }

# Level 5 of our table: dictionary 16 MiB, lc 3, lp 0, pb 2, 64 fast bytes, normal mode, BT4.
opts="dict=16MiB,lc=3,lp=0,pb=2,nice=64,mode=normal,mf=bt4"

echo "== xz compression, 8 threads, level 5 (xz: --lzma2=$opts)"
t_ours=$(qv_best "$bench xz c 5 8 $big $work/ours.xz")
t_xz=$(qv_best "xz -T8 -c --lzma2=$opts $big > $work/tool.xz")
echo "ours $(mbs "$t_ours") MB/s $(stat -c %s "$work/ours.xz") bytes; xz -T8 $(mbs "$t_xz") MB/s $(stat -c %s "$work/tool.xz") bytes"
echo "ours/xz -T8 speed: $(qv_ratio "$t_xz" "$t_ours") (target >= 1)"
xz -t "$work/ours.xz" && echo "xz -t accepts ours"

echo "== xz decompression (one thread each)"
t_ours=$(qv_best "$bench xz d 0 1 $work/tool.xz")
t_xz=$(qv_best "xz -dc $work/tool.xz > /dev/null")
echo "ours/xz -d speed: $(qv_ratio "$t_xz" "$t_ours")"

echo "== LZMA decompression (Zip LZMA, level 5, end marker; xz: .lzma with the same options)"
"$bench" lzma c 5 1 "$big" "$work/ours.lzma"
xz --format=lzma -c --lzma1=$opts "$big" > "$work/tool.lzma"
t_ours=$(qv_best "$bench lzma d 0 1 $work/ours.lzma")
t_xz=$(qv_best "xz -dc $work/tool.lzma > /dev/null")
echo "ours $(mbs "$t_ours") MB/s; xz -d $(mbs "$t_xz") MB/s; ours/xz -d speed: $(qv_ratio "$t_xz" "$t_ours") (target >= 0.9)"

echo "== bzip2 -9"
t_ours=$(qv_best "$bench bzip2 c 9 1 $big $work/ours.bz2")
t_tool=$(qv_best "bzip2 -9 -c $big > $work/tool.bz2")
echo "compress ours/bzip2 speed: $(qv_ratio "$t_tool" "$t_ours") (target >= 0.9)"
t_ours=$(qv_best "$bench bzip2 d 0 1 $work/tool.bz2")
t_tool=$(qv_best "bzip2 -dc $work/tool.bz2 > /dev/null")
echo "decompress ours/bzip2 speed: $(qv_ratio "$t_tool" "$t_ours") (target >= 0.9)"

echo "== Zstandard -3, one thread and 8 workers"
t_ours=$(qv_best "$bench zstd c 3 0 $big $work/ours.zst")
t_tool=$(qv_best "zstd -q -3 -T1 -c $big > $work/tool.zst")
echo "compress ours/zstd speed: $(qv_ratio "$t_tool" "$t_ours") (target >= 0.9)  sizes $(stat -c %s "$work/ours.zst") / $(stat -c %s "$work/tool.zst")"
t_ours=$(qv_best "$bench zstd c 3 8 $big $work/ours8.zst")
t_tool=$(qv_best "zstd -q -3 -T8 -c $big > $work/tool8.zst")
echo "compress with 8 workers ours/zstd -T8 speed: $(qv_ratio "$t_tool" "$t_ours") (target >= 0.9)"
t_ours=$(qv_best "$bench zstd d 0 0 $work/tool.zst")
t_tool=$(qv_best "zstd -q -dc $work/tool.zst > /dev/null")
echo "decompress ours/zstd speed: $(qv_ratio "$t_tool" "$t_ours") (target >= 0.9)"
