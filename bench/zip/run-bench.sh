#!/bin/sh
# Zip listing benchmark: makes archives of 50,000 and 100,000 tiny members with python3, then times
# qv_zip_list_bench (load and list) beside `unzip -l` on the same archive (page cache warm, best of 5)
# and prints the ratio and the peak resident size per member.
#   bench/zip/run-bench.sh BUILD_DIR     (a Release build: cmake -DCMAKE_BUILD_TYPE=Release)
set -e
build=${1:?build folder}
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for n in 50000 100000; do
  python3 "$src/engine/QvArcLib/Zip/testsupport/zipfixtures.py" many "$tmp/m$n.zip" "$n"
  unzip -l "$tmp/m$n.zip" > /dev/null
  best=""
  for r in 1 2 3 4 5; do
    s=$(date +%s%N)
    unzip -l "$tmp/m$n.zip" > /dev/null
    e=$(date +%s%N)
    t=$(( (e - s) / 1000 ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  ours=$("$build/bin/qv_zip_list_bench" "$tmp/m$n.zip" 5)
  echo "$n members: unzip -l best $(echo "$best" | awk '{printf "%.2f", $1/1000}') ms; quova $ours"
  echo "$ours" | awk -v u="$best" -v n="$n" '{printf "  ratio unzip/quova %.2f x (first, cold run %.2f x), peak RSS %.0f bytes per member\n", (u/1000)/$4, (u/1000)/$10, $6*1024/n}'
done
