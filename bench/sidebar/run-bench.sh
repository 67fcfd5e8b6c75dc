#!/bin/bash
# Sidebar benchmark: reopening a recent cloud archive of a local-folder account of 2,000 folders whose
# every answer comes 5 ms late, beside a plain walk of the account down to the archive in the same run.
# Target: the main thread never stands still over 50 ms. Pinned to 8 cores.
#   bash bench/sidebar/run-bench.sh [BUILD_DIR] [FOLDERS] [DELAY_MS]   (a Release build)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
folders=${2:-2000}
delay=${3:-5}
prog=$(qv_bench_program "$build" qv_sidebar_bench)
[ -x "$prog" ] || { echo "no qv_sidebar_bench in $build: build that target first" >&2; exit 1; }
qv_bench_scratch work
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
python3 - "$work" "$folders" <<'PY'
import os, sys, zipfile
work, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    os.makedirs("%s/account/folder%05d" % (work, i))
os.makedirs("%s/account/folder%05d/sub" % (work, n // 2))
with zipfile.ZipFile("%s/window.zip" % work, "w") as z:
    z.writestr("a.txt", "a")
with zipfile.ZipFile("%s/account/folder%05d/sub/r.zip" % (work, n // 2), "w") as z:
    z.writestr("r.txt", "r")
PY
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp" \
  bash -c "mkdir -p '$work/home' '$work/tmp' && $pin '$prog' '$work/window.zip' '$work/account' '$folders' '$delay'"
