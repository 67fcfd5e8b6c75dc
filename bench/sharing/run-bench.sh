#!/bin/bash
# E-mail benchmark, pinned to 8 cores: mailing a Zip archive of COUNT photos (4000 x 3000 JPEGs made by
# ImageMagick) at photo size 3 through the e-mail operation against qvtool extract + mogrify -resize
# '1280x1024>' + qvtool add of the same files in the same run (target ratio <= 1.2, no main-thread gap
# over 50 ms).
#   bash bench/sharing/run-bench.sh [BUILD_DIR] [COUNT]   (a Release build with qv_email_bench and qvtool)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
count=${2:-200}
bench=$(qv_bench_program "$build" qv_email_bench)
qvtool=$(qv_bench_program "$build" qvtool)
[ -x "$bench" ] && [ -x "$qvtool" ] || { echo "no qv_email_bench or qvtool in $build: build them first" >&2; exit 1; }
qv_bench_scratch work
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
mkdir -p "$work/src"
convert -size 4000x3000 plasma:fractal -seed 7 "$work/src/seed.jpg"
for i in $(seq 1 "$count"); do cp "$work/src/seed.jpg" "$work/src/p$i.jpg"; done
rm "$work/src/seed.jpg"
(cd "$work/src" && zip -q -0 ../photos.zip ./*.jpg)
HOME="$work" TMPDIR="$work" $pin "$bench" "$work/photos.zip" "$qvtool" 3
