#!/bin/bash
# Burn benchmark, pinned to 8 cores: a SIZE MiB file of random bytes (1024 unless given) burned into a
# disc image through the disc burner against the same xorriso command alone, in the same run (target
# ratio <= 1.1, no main-thread gap over 50 ms).
#   bash bench/sharing/burn-run.sh [BUILD_DIR] [SIZE_MIB]   (a Release build with qv_burn_bench)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
size=${2:-1024}
bench=$(qv_bench_program "$build" qv_burn_bench)
[ -x "$bench" ] || { echo "no qv_burn_bench in $build: build it first" >&2; exit 1; }
command -v xorriso >/dev/null || { echo "xorriso is not installed" >&2; exit 1; }
qv_bench_scratch work
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
head -c "$((size * 1024 * 1024))" /dev/urandom > "$work/archive.zip"
HOME="$work" TMPDIR="$work" $pin "$bench" "$work/archive.zip" "${RUNS:-5}"
