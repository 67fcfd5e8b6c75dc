#!/bin/bash
# Link benchmark, pinned to 8 cores: a Zip archive holding SIZE MiB of random bytes (512 unless given)
# shared by link through the copy-link operation into a local-folder account, against cp of the same
# archive in the same run (no main-thread gap over 50 ms while the share uploads).
#   bash bench/sharing/link-run.sh [BUILD_DIR] [SIZE_MIB]   (a Release build with qv_link_bench)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
size=${2:-512}
bench=$(qv_bench_program "$build" qv_link_bench)
[ -x "$bench" ] || { echo "no qv_link_bench in $build: build it first" >&2; exit 1; }
qv_bench_scratch work
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
head -c "$((size * 1024 * 1024))" /dev/urandom > "$work/blob.bin"
(cd "$work" && zip -q -0 report.zip blob.bin && rm blob.bin)
HOME="$work" TMPDIR="$work" $pin "$bench" "$work/report.zip" "${RUNS:-5}"
