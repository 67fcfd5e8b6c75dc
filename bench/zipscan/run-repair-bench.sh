#!/bin/bash
# Times the repair of a 200 MB archive whose central directory is gone beside `zip -FF` on the same
# file, and prints the ratio (the target: under 2). Usage: run-repair-bench.sh BUILD_DIR (a Release
# build with qv_zip_repair_bench built). Both outputs are checked with unzip -t.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:?build folder}
bench=$(qv_bench_program "$build" qv_zip_repair_bench)
qv_bench_scratch work
bash "$(dirname "$0")/make-nocd.sh" "$work"
cat "$work/nocd.zip" > /dev/null
# Best of three runs each, so a busy machine distorts the ratio less.
best() { python3 -c "import sys; print(min(map(float, sys.argv[1:])))" "$@"; }
ff=() ours=() one=()
for run in 1 2 3; do
  rm -f "$work/ff.zip" "$work/ours.zip" "$work/ours1.zip"
  t0=$(date +%s.%N)
  yes | zip -FF "$work/nocd.zip" --out "$work/ff.zip" > /dev/null 2>&1 || true
  t1=$(date +%s.%N)
  "$bench" "$work/nocd.zip" "$work/ours.zip" > "$work/ours.txt"
  t2=$(date +%s.%N)
  "$bench" --threads 1 "$work/nocd.zip" "$work/ours1.zip" > "$work/one.txt"
  t3=$(date +%s.%N)
  ff+=("$(python3 -c "print($t1 - $t0)")")
  ours+=("$(python3 -c "print($t2 - $t1)")")
  one+=("$(python3 -c "print($t3 - $t2)")")
done
echo "ours: $(cat "$work/ours.txt")"
echo "one thread: $(cat "$work/one.txt")"
unzip -tqq "$work/ours.zip" && echo "ours: unzip -t ok"
unzip -tqq "$work/ff.zip" && echo "zip -FF: unzip -t ok"
python3 - "$(best "${ff[@]}")" "$(best "${ours[@]}")" "$(best "${one[@]}")" <<'PY'
import sys
ff, ours, one = map(float, sys.argv[1:])
print("best of 3: zip -FF %.3f s   repair %.3f s   ratio %.2f   repair on 1 thread %.3f s   ratio %.2f" % (ff, ours, ours / ff, one, one / ff))
PY
