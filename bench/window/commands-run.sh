#!/bin/bash
# Window commands benchmark: a 100,000-member Zip archive (the generator of window/run-bench.sh) in an
# archive window's flat view, offscreen: validating every menu and toolbar item with 10,000 members
# selected (target: median 5 ms or less), and deleting 1,000 members spread over it beside qvtool delete
# of the same members in the same run (target: 1.2 × or less, the main thread never still over 50 ms).
# Pinned to 8 cores.
#   bash bench/window/commands-run.sh [BUILD_DIR] [MEMBERS] [RUNS]   (a Release build)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
members=${2:-100000}
runs=${3:-3}
prog=$(qv_bench_program "$build" qv_commands_bench)
[ -x "$prog" ] || { echo "no qv_commands_bench in $build: build that target first" >&2; exit 1; }
qv_bench_scratch work
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
qv_bench_many_members "$work/many.zip" "$members"
mkdir -p "$work/home" "$work/tmp"
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp" \
  $pin "$prog" "$work/many.zip" "$(qv_bench_program "$build" qvtool)" "$runs"
