#!/bin/bash
# LHA benchmark, side by side in one run (taskset -c 0-7): on a slice of big.bin and on a tar of
# many/include from the shared corpus, -lh5- and -lh7- packed sizes and encoding times beside
# `jlha ao5` / `jlha ao7`, and decoding (test) beside `lhasa -t` and `bsdtar -xOf ... >/dev/null`.
#   bench/lha/run-bench.sh BUILD_DIR [CORPUS_DIR] [MIB]   (a Release build; MIB of big.bin, default 64)
set -e
source "$(dirname "$0")/../common.sh"
build=${1:?build folder}
corpus=${2:-/tmp/qv-bench-corpus}
mib=${3:-64}
pin="taskset -c 0-7"
bench=$(qv_bench_program "$build" qv_lha_bench)
qv_bench_corpus "$corpus"
qv_bench_scratch tmp
head -c $((mib << 20)) "$corpus/big.bin" > "$tmp/big.bin"
tar cf "$tmp/include.tar" -C "$corpus/many" include
for input in big.bin include.tar; do
  size=$(stat -c %s "$tmp/$input")
  echo "== $input ($size bytes)"
  for m in 5 7; do
    rm -f "$tmp/q$m.lzh" "$tmp/j$m.lzh"
    tq=$(qv_best "rm -f $tmp/q$m.lzh; $bench add $tmp/q$m.lzh $m $tmp/$input")
    tj=$(qv_best "rm -f $tmp/j$m.lzh; cd $tmp && jlha ao$m j$m.lzh $input")
    $bench add "$tmp/q$m.lzh" "$m" "$tmp/$input" >/dev/null
    (cd "$tmp" && rm -f "j$m.lzh" && jlha "ao$m" "j$m.lzh" "$input" >/dev/null)
    sq=$(stat -c %s "$tmp/q$m.lzh"); sj=$(stat -c %s "$tmp/j$m.lzh")
    echo "-lh$m- size: quova $sq, jlha $sj, ratio $(echo "scale=4; $sq / $sj" | bc)"
    echo "-lh$m- encode: quova ${tq}s, jlha ${tj}s, jlha/quova $(echo "scale=2; $tj / $tq" | bc)"
    dq=$(qv_best "$bench test $tmp/q$m.lzh")
    dl=$(qv_best "lhasa -t $tmp/q$m.lzh")
    db=$(qv_best "bsdtar -xOf $tmp/q$m.lzh >/dev/null")
    echo "-lh$m- decode: quova ${dq}s, lhasa -t ${dl}s (lhasa/quova $(echo "scale=2; $dl / $dq" | bc)), bsdtar -xO ${db}s (quova/bsdtar $(echo "scale=2; $dq / $db" | bc))"
  done
done
