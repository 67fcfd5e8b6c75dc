#!/bin/bash
# Thumbnail benchmark: 200 photos (JPEG, 1600 x 1200) stored in one folder of a Zip archive, thumbnailed
# through the preview queue beside unzip of the same members in the same run, pinned to 8 cores; prints
# the ratio, the main thread's worst stall (target 50 ms) and how fast a cancel returns (target 250 ms).
#   bash bench/window/thumbs-run.sh [BUILD_DIR] [COUNT]   (a Release build with qv_thumbs_bench)
set -euo pipefail
build=${1:-build/release}
count=${2:-200}
[ -x "$build/bin/qv_thumbs_bench" ] || { echo "no $build/bin/qv_thumbs_bench: build it first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
"$build/bin/qv_thumbs_bench" --make "$work/photos" "$count"
(cd "$work/photos" && zip -q -0 ../photos.zip ./*.jpg)
best=""
for _ in 1 2 3; do
  rm -rf "$work/out"
  s=$(date +%s.%N); $pin unzip -q "$work/photos.zip" -d "$work/out"; e=$(date +%s.%N)
  t=$(awk -v s="$s" -v e="$e" 'BEGIN{printf "%.1f", (e - s) * 1000}')
  if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
done
out=$(HOME="$work" XDG_CONFIG_HOME="$work/config" TMPDIR="$work" $pin "$build/bin/qv_thumbs_bench" "$work/photos.zip")
echo "$out"
echo "unzip of the same members: ${best} ms"
ms=$(echo "$out" | sed -n 's/^thumbnails: .* in \([0-9.]*\) ms$/\1/p')
awk -v m="$ms" -v u="$best" 'BEGIN { printf "thumbnails beside unzip: ratio %.2f\n", m / u }'
