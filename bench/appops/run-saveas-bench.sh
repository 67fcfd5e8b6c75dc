#!/bin/bash
# Save-as benchmark: a `zip -r` archive of the corpus's many/ tree saved as Zipx through the save-as
# operation and encrypted whole through the convert-and-protect operation, beside qvtool extract + add
# writing as each operation does (Zipx at level 9; Deflate 9 with AES-256),
# in turns in the same run, warm cache, pinned to 8 cores.
#   bash bench/appops/run-saveas-bench.sh [BUILD_DIR] [CORPUS_DIR] [RUNS]   (a Release build)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
corpus=${2:-${TMPDIR:-/tmp}/quova-corpus}
runs=${3:-3}
prog=$(qv_bench_program "$build" qv_saveas_bench)
[ -x "$prog" ] || { echo "no qv_saveas_bench in $build: build that target first" >&2; exit 1; }
qv_bench_corpus "$corpus"
zip="${TMPDIR:-/tmp}/qv-saveas-many.zip"
[ -f "$zip" ] || (cd "$corpus/many" && zip -qr "$zip" .)
cat "$zip" >/dev/null  # a warm cache
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
$pin "$prog" "$zip" "$(qv_bench_program "$build" qvtool)" "$runs"
