#!/bin/bash
# Secure-sharing benchmark, pinned to 8 cores: sharing a folder of COUNT photos (4000 x 3000 JPEGs made
# by ImageMagick) at photo size 3 with a watermark, attached, through the wizard's run against cp -r +
# mogrify -resize '1280x1024>' + qvtool add of the same files in the same run (target ratio <= 1.3, no
# main-thread gap over 50 ms).
#   bash bench/sharing/vaultsend-run.sh [BUILD_DIR] [COUNT]   (a Release build with qv_vaultsend_bench and qvtool)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
count=${2:-200}
bench=$(qv_bench_program "$build" qv_vaultsend_bench)
qvtool=$(qv_bench_program "$build" qvtool)
[ -x "$bench" ] && [ -x "$qvtool" ] || { echo "no qv_vaultsend_bench or qvtool in $build: build them first" >&2; exit 1; }
qv_bench_scratch work
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
mkdir -p "$work/photos"
convert -size 4000x3000 plasma:fractal -seed 7 "$work/photos/seed.jpg"
for i in $(seq 1 "$count"); do cp "$work/photos/seed.jpg" "$work/photos/p$i.jpg"; done
rm "$work/photos/seed.jpg"
HOME="$work" TMPDIR="$work" $pin "$bench" "$work/photos" "$qvtool" "${RUNS:-3}"
