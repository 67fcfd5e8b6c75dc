#!/bin/bash
# Cloud transfers beside rclone copy: the corpus's many/ tree uploaded to an rclone local remote (an
# alias over a folder) through the upload operation and downloaded back through the download operation,
# and the same tree copied up and down by rclone copy, in turns in the same run, best of three each.
# Target: each transfer's time at most 1.5 x rclone copy's, and no main-thread stall over 50 ms.
#   bash bench/cloud/run-bench.sh [BUILD_DIR] [CORPUS_DIR]   (a Release build)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
corpus=${2:-$HOME/.cache/quova-bench-corpus}
prog=$(qv_bench_program "$build" qv_cloud_transfer_bench)
[ -x "$prog" ] || { echo "no qv_cloud_transfer_bench in $build: build that target first" >&2; exit 1; }
command -v rclone >/dev/null || { echo "rclone is missing" >&2; exit 1; }
qv_bench_corpus "$corpus"
qv_bench_scratch work
export RCLONE_CONFIG="$work/rclone.conf"
mkdir -p "$work/remote" "$work/tmp"
printf '[bench]\ntype = alias\nremote = %s\n' "$work/remote" > "$RCLONE_CONFIG"
count=$(find "$corpus/many" -type f | wc -l)
ms() { awk -v s="$1" -v e="$2" 'BEGIN{printf "%.1f", (e - s) * 1000}'; }
less() { awk "BEGIN{exit !($1 < $2)}"; }
best_up="" best_down="" best_rup="" best_rdown="" line=""
for i in 1 2 3; do
  rm -rf "$work/remote"/* "$work/back"; mkdir -p "$work/back"; sync
  s=$(date +%s.%N); rclone copy "$corpus/many" "bench:many" --transfers 4; e=$(date +%s.%N)
  t=$(ms "$s" "$e"); if [ -z "$best_rup" ] || less "$t" "$best_rup"; then best_rup=$t; fi
  s=$(date +%s.%N); rclone copy "bench:many" "$work/back/many" --transfers 4; e=$(date +%s.%N)
  t=$(ms "$s" "$e"); if [ -z "$best_rdown" ] || less "$t" "$best_rdown"; then best_rdown=$t; fi
  rm -rf "$work/remote"/* "$work/back"; mkdir -p "$work/back"; sync
  l=$(TMPDIR="$work/tmp" "$prog" bench "$corpus/many" "$work/back")
  up=$(echo "$l" | sed -n 's/^upload: \([0-9.]*\) ms.*/\1/p')
  down=$(echo "$l" | sed -n 's/^download: \([0-9.]*\) ms.*/\1/p')
  [ -n "$up" ] && [ -n "$down" ] || { echo "$l"; exit 1; }
  if [ -z "$best_up" ] || less "$up" "$best_up"; then best_up=$up; line=$l; fi
  if [ -z "$best_down" ] || less "$down" "$best_down"; then best_down=$down; fi
done
echo "$line"
awk -v u="$best_up" -v d="$best_down" -v ru="$best_rup" -v rd="$best_rdown" -v n="$count" 'BEGIN {
  printf "rclone copy: up %.1f ms, down %.1f ms for %d files\n", ru, rd, n
  printf "upload / rclone copy time %.2f, download / rclone copy time %.2f (target at most 1.5)\n", u / ru, d / rd
}'
