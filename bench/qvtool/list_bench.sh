#!/bin/bash
# Loading and listing a Zip archive of many members: qvtool list beside unzip -l on the same archive,
# with wall time, peak memory and the speed ratio. Run by hand on a Release build without sanitizers:
#   bash bench/qvtool/list_bench.sh [BUILD_DIR] [MEMBERS]
source "$(dirname "$0")/../common.sh"
set -euo pipefail
build=${1:-build/release}
members=${2:-100000}
tool=$build/bin/qvtool
[ -x "$tool" ] || { echo "no $tool: build the qvtool target first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"

qv_bench_many_members "$work/many.zip" "$members"

# best of three runs: seconds and peak resident kilobytes
measure() {
  local best="" rss=""
  for _ in 1 2 3; do
    local out
    out=$( { /usr/bin/time -f "%e %M" $pin "$@" >/dev/null; } 2>&1 | tail -1)
    local t=${out% *} m=${out#* }
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; rss=$m; fi
  done
  echo "$best $rss"
}

read -r qt qm <<<"$(measure "$tool" list "$work/many.zip")"
read -r ut um <<<"$(measure unzip -l "$work/many.zip")"
lines=$("$tool" list "$work/many.zip" | wc -l)
echo "members listed: $lines of $members"
echo "qvtool list: ${qt}s, ${qm} KiB peak"
echo "unzip -l:    ${ut}s, ${um} KiB peak"
awk -v q="$qt" -v u="$ut" 'BEGIN { if (q > 0) printf "speed ratio (unzip / qvtool): %.2f\n", u / q; else print "speed ratio: qvtool too fast to time" }'
