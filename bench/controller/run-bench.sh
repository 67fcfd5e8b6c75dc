#!/bin/bash
# Document controller benchmark: a 1 GiB Zip archive (mixed text and incompressible data, 16 stored members)
# opened from a local-folder cloud account through the controller, from the picker's answer until the
# tree shows, beside cp of the file plus qvtool list of it, in the same run, pinned to 8 cores. The
# target: open <= 1.3 x (cp + list), and no main-thread stall over 50 ms.
#   bench/controller/run-bench.sh BUILD_DIR   (a Release build with qv_controller_bench and qvtool)
set -e
build=${1:?build folder}
. "$(dirname "$0")/../common.sh"
qv_bench_scratch tmp
mkdir -p "$tmp/in"
for i in $(seq 1 16); do qv_bench_mixed "$tmp/in/part$i.bin" 64; done
(cd "$tmp/in" && zip -q -0 -r "$tmp/big.zip" .)
rm -rf "$tmp/in"
ls -l "$tmp/big.zip" | awk '{print "archive bytes:", $5}'
qvtool=$(qv_bench_program "$build" qvtool)
bench=$(qv_bench_program "$build" qv_controller_bench)
best() { # best of three wall-clock seconds of a command
  b=; for r in 1 2 3; do
    s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc); if [ -z "$b" ] || [ "$(echo "$t < $b" | bc)" = 1 ]; then b=$t; fi
    rm -f "$tmp/copy.zip"
  done; echo "$b"; }
cp_s=$(best taskset -c 0-7 cp "$tmp/big.zip" "$tmp/copy.zip")
list_s=$(best taskset -c 0-7 "$qvtool" list "$tmp/big.zip")
out=$(taskset -c 0-7 "$bench" "$tmp/big.zip" 3)
open_ms=$(echo "$out" | awk '/open_ms/ {print $2}')
stall=$(echo "$out" | awk '/max_stall_ms/ {print $2}')
peer_ms=$(echo "($cp_s + $list_s) * 1000" | bc)
echo "cp: ${cp_s}s  qvtool list: ${list_s}s  open through the controller: ${open_ms} ms  longest main-thread stall: ${stall} ms"
echo "ratio (open / (cp + list)): $(echo "scale=3; $open_ms / $peer_ms" | bc)"
