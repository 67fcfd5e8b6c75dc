#!/bin/bash
# LHA archives through qvtool, side by side in one run (taskset -c 0-7) on many/ of the shared corpus:
# qvtool add at level 5 beside `jlha ao5` (time and size), qvtool extract and test of that archive
# beside `lhasa -x` and `lhasa -t`, and deleting one member beside copying the archive file.
#   bench/lha/run-qvtool-bench.sh BUILD_DIR [CORPUS_DIR]   (a Release build)
set -e
source "$(dirname "$0")/../common.sh"
build=$(cd "${1:?build folder}" && pwd)
corpus=${2:-/tmp/qv-bench-corpus}
pin="taskset -c 0-7"
qvtool=$(qv_bench_program "$build" qvtool)
qv_bench_corpus "$corpus"
qv_bench_scratch tmp
cp -r "$corpus/many" "$tmp/many"
files=$(find "$tmp/many" -type f | wc -l)
echo "== many/ ($files files, $(du -sb "$tmp/many" | cut -f1) bytes)"
ta=$(qv_best "bash -c 'cd $tmp && rm -f q.lzh && $qvtool add q.lzh many --level 5'")
tj=$(qv_best "bash -c 'cd $tmp && rm -f j.lzh && jlha ao5 j.lzh many'")
(cd "$tmp" && rm -f q.lzh j.lzh && $qvtool add q.lzh many --level 5 >/dev/null && jlha ao5 j.lzh many >/dev/null)
sq=$(stat -c %s "$tmp/q.lzh"); sj=$(stat -c %s "$tmp/j.lzh")
echo "add: quova ${ta}s, jlha ao5 ${tj}s, jlha/quova $(qv_ratio "$tj" "$ta") (want >= 1)"
echo "size: quova $sq, jlha $sj, quova/jlha $(echo "scale=4; $sq / $sj" | bc) (want <= 1.02)"
tx=$(qv_best "rm -rf $tmp/xq && $qvtool extract $tmp/q.lzh $tmp/xq")
tl=$(qv_best "bash -c 'rm -rf $tmp/xl && mkdir $tmp/xl && cd $tmp/xl && lhasa -xq ../q.lzh'")
echo "extract: quova ${tx}s, lhasa -x ${tl}s, lhasa/quova $(qv_ratio "$tl" "$tx") (want >= 1)"
tt=$(qv_best "$qvtool test $tmp/q.lzh")
tlt=$(qv_best "lhasa -tq $tmp/q.lzh")
echo "test: quova ${tt}s, lhasa -t ${tlt}s, lhasa/quova $(qv_ratio "$tlt" "$tt") (want >= 1)"
member=$(cd "$tmp" && "$qvtool" list q.lzh | awk -F'\t' 'NR == 100 {print $1}')
# The change is made durable (fsync) before it replaces the archive, so the copy is synced as well.
cp "$tmp/q.lzh" "$tmp/d.lzh"
td=$(qv_best "bash -c 'cp $tmp/q.lzh $tmp/d.lzh && $qvtool delete $tmp/d.lzh \"$member\"'")
tc=$(qv_best "bash -c 'cp $tmp/q.lzh $tmp/c.lzh'")
tcs=$(qv_best "bash -c 'cp $tmp/q.lzh $tmp/c.lzh && sync $tmp/c.lzh'")
echo "delete one member: quova $(echo "$td - $tc" | bc)s, copy and sync ${tcs}s, delete/copy $(qv_ratio "$(echo "$td - $tc" | bc)" "$tcs") (want <= 2)"
