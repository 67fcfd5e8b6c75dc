#!/bin/bash
# Add benchmark: the corpus's many/ added to a new Zip archive through the add operation and through
# qvtool add, in turns in the same run, warm cache, pinned to 8 cores.
#   bash bench/appops/run-add-bench.sh [BUILD_DIR] [CORPUS_DIR] [RUNS]   (a Release build)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
corpus=${2:-${TMPDIR:-/tmp}/quova-corpus}
runs=${3:-3}
prog=$(qv_bench_program "$build" qv_add_bench)
[ -x "$prog" ] || { echo "no qv_add_bench in $build: build that target first" >&2; exit 1; }
qv_bench_corpus "$corpus"
find "$corpus/many" -type f -exec cat {} + >/dev/null 2>&1 || true  # a warm cache
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
$pin "$prog" "$corpus/many" "$(qv_bench_program "$build" qvtool)" "$runs"
