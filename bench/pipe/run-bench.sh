#!/usr/bin/env bash
# Stored copy through the pipe (file -> CRC-32 -> file) beside cat and cp, on one file in the page cache.
#   bench/pipe/run-bench.sh [build dir] [size MiB]
# Build a release tree first: cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build/rel qv_pipe_bench
set -euo pipefail
build=${1:-build/rel}
mib=${2:-1024}
bench=$build/bin/qv_pipe_bench
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Incompressible-looking data, so nothing along the way can cheat.
python3 -c "import os,sys; f=open(sys.argv[1],'wb'); [f.write(os.urandom(1<<20)) for _ in range(int(sys.argv[2]))]" "$tmp/in" "$mib"
cat "$tmp/in" > /dev/null
bytes=$(stat -c %s "$tmp/in")
pin=${QV_TASKSET:-taskset -c 0-7}

best() {  # best wall time in seconds of 3 runs of "$@"
  local b=
  for _ in 1 2 3; do
    rm -f "$tmp/out"; sync
    local t0 t1
    t0=$(date +%s.%N); "$@"; t1=$(date +%s.%N)
    b=$(python3 -c "import sys; t=float(sys.argv[2])-float(sys.argv[1]); b=sys.argv[3]; print(t if b=='' or t<float(b) else b)" "$t0" "$t1" "$b")
  done
  echo "$b"
}
cat_s=$(best sh -c "cat '$tmp/in' > '$tmp/out'")
cp_s=$(best cp "$tmp/in" "$tmp/out")
ours=$($pin "$bench" "$tmp/in" "$tmp/out" 3)
echo "$ours"
ours_mbs=$(echo "$ours" | sed -E 's/pipe copy: ([0-9]+) MB.*/\1/')
python3 - "$bytes" "$cat_s" "$cp_s" "$ours_mbs" <<'PY'
import sys
b, c, p, o = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
cat, cp = b / c / 1e6, b / p / 1e6
print(f"cat: {cat:.0f} MB/s   cp: {cp:.0f} MB/s   pipe: {o:.0f} MB/s")
print(f"pipe / cat = {o / cat:.2f}   pipe / cp = {o / cp:.2f}   target 2000 MB/s: {'met' if o >= 2000 else 'NOT met'}")
PY
# Several pipes at once (memory stays bounded: see the peak RSS).
$pin "$bench" "$tmp/in" "$tmp/out" 1 --pipes 4
