#!/bin/bash
# Cloud walk benchmark: the files pane's background walk of a local-folder account of 2,000 folders
# (one file each) whose every listing comes 5 ms late, beside a plain walk listing one folder after
# another in the same run. Target: the main thread never stands still over 50 ms. Pinned to 8 cores.
#   bash bench/cloud/run-walk-bench.sh [BUILD_DIR] [FOLDERS] [DELAY_MS]   (a Release build)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
folders=${2:-2000}
delay=${3:-5}
prog=$(qv_bench_program "$build" qv_cloud_walk_bench)
[ -x "$prog" ] || { echo "no qv_cloud_walk_bench in $build: build that target first" >&2; exit 1; }
qv_bench_scratch work
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
python3 - "$work" "$folders" <<'PY'
import os, sys
work, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    d = "%s/account/g%02d/folder%05d" % (work, i % 20, i)
    os.makedirs(d)
    with open(d + "/f.txt", "w") as f:
        f.write("x")
PY
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp" \
  bash -c "mkdir -p '$work/home' '$work/tmp' && $pin '$prog' '$work/account' '$folders' '$delay'"
