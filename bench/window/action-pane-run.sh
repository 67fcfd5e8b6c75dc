#!/bin/bash
# Action pane benchmark: an archive of PHOTOS 4000 x 3000 JPEGs (20 unless asked) made by ImageMagick,
# rewritten by the pane's Apply to All with the photo-size and watermark options; prints its time and
# the main thread's worst gap (limit 50 ms). Pinned to 8 cores.
#   bash bench/window/action-pane-run.sh [BUILD_DIR] [PHOTOS]   (a Release build)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
photos=${2:-20}
prog=$(qv_bench_program "$build" qv_action_pane_bench)
[ -x "$prog" ] || { echo "no qv_action_pane_bench in $build: build that target first" >&2; exit 1; }
qv_bench_scratch work
mkdir -p "$work/photos" "$work/home" "$work/tmp"
convert -size 400x300 plasma:fractal -seed 1 "$work/seed.png"
for i in $(seq 1 "$photos"); do
  convert "$work/seed.png" -resize 4000x3000! -attenuate 0.2 +noise Gaussian -quality 90 "$work/photos/IMG_$i.JPG"
done
(cd "$work/photos" && zip -q0 ../photos.zip ./*.JPG)
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp" \
  $pin "$prog" "$work/photos.zip"
