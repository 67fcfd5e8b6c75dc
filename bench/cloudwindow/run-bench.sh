#!/bin/bash
# Archive window cloud benchmark: a 1 GiB Zip archive (four stored 256 MiB files and the corpus's headers)
# on an rclone local remote (an alias over a folder) opened in an archive window until its rows show,
# beside rclone copyto plus qvtool list; the corpus's many/ tree zipped and unzipped into a folder of the
# remote, beside qvtool extract plus rclone copy, and into a folder of a local-folder account, beside
# qvtool extract plus cp -r; in turns in the same run, best of three each, pinned to 8 cores. Targets:
# each at most 1.3 x its peer, and no main-thread stall over 50 ms.
#   bash bench/cloudwindow/run-bench.sh [BUILD_DIR] [CORPUS_DIR] [RUNS]   (a Release build)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
corpus=${2:-${TMPDIR:-/tmp}/quova-corpus}
runs=${3:-3}
prog=$(qv_bench_program "$build" qv_cloud_window_bench)
qvtool=$(qv_bench_program "$build" qvtool)
[ -x "$prog" ] && [ -x "$qvtool" ] || { echo "no qv_cloud_window_bench or qvtool in $build: build them first" >&2; exit 1; }
command -v rclone >/dev/null || { echo "rclone is missing" >&2; exit 1; }
qv_bench_corpus "$corpus"
# The many/ archive is kept beside the corpus, since zipping the tree takes minutes.
[ -f "$corpus/many.zip" ] || (cd "$corpus" && zip -qr many.zip.part many && mv many.zip.part many.zip)
qv_bench_scratch work
mkdir -p "$work/remote" "$work/tmp" "$work/home" "$work/config" "$work/parts"
for i in 1 2 3 4; do ln -s "$corpus/big.bin" "$work/parts/part$i.bin"; done
(cd "$work/parts" && zip -q -0 "$work/remote/big1g.zip" part1.bin part2.bin part3.bin part4.bin)
(cd "$corpus/many" && zip -qr "$work/remote/big1g.zip" include)
printf 'start' > "$work/s.txt" && (cd "$work" && zip -q start.zip s.txt)
export RCLONE_CONFIG="$work/rclone.conf"
printf '[bench]\ntype = alias\nremote = %s\n' "$work/remote" > "$RCLONE_CONFIG"
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
HOME="$work/home" XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp" QT_QPA_PLATFORM=offscreen \
  $pin "$prog" bench "$work/remote" big1g.zip "$corpus/many.zip" "$qvtool" "$work/start.zip" "$runs"
