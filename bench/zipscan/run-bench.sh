#!/bin/bash
# Times the member scan of a 200 MB archive whose central directory is gone beside `zip -FF` on the
# same file, and prints the ratio. Usage: run-bench.sh BUILD_DIR (a Release build with
# qv_zip_scan_bench built).
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:?build folder}
bench=$(qv_bench_program "$build" qv_zip_scan_bench)
qv_bench_scratch work
bash "$(dirname "$0")/make-nocd.sh" "$work"
sync
cat "$work/nocd.zip" > /dev/null
t0=$(date +%s.%N)
yes | zip -FF "$work/nocd.zip" --out "$work/ff.zip" > /dev/null 2>&1 || true
t1=$(date +%s.%N)
ours=$("$bench" "$work/nocd.zip")
t2=$(date +%s.%N)
echo "ours: $ours"
echo "walk without data test: $("$bench" --headers-only "$work/nocd.zip")"
t3=$(date +%s.%N)
threaded=$("$bench" --threads 4 "$work/nocd.zip")
t4=$(date +%s.%N)
echo "four threads: $threaded"
python3 - "$t0" "$t1" "$t2" "$t3" "$t4" <<'PY'
import sys
t0, t1, t2, t3, t4 = map(float, sys.argv[1:])
ff, ours, four = t1 - t0, t2 - t1, t4 - t3
print("zip -FF %.3f s   scan %.3f s   ratio %.2f   scan on 4 threads %.3f s   ratio %.2f" % (ff, ours, ours / ff, four, four / ff))
PY
