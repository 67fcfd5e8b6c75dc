#!/bin/bash
# Cloud picker benchmark: a local-folder account folder of FILES files (100,000 unless asked) shown in
# the picker's icon, list and column views until painted, beside `ls -f | wc -l` of the folder in the
# same run. Targets: each view shown within 1.5 s, and the main thread never standing still over 50 ms
# during the listing and while scrolling to the end. Pinned to 8 cores.
#   bash bench/picker/run-bench.sh [BUILD_DIR] [FILES]   (a Release build)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
files=${2:-100000}
prog=$(qv_bench_program "$build" qv_picker_bench)
[ -x "$prog" ] || { echo "no qv_picker_bench in $build: build that target first" >&2; exit 1; }
qv_bench_scratch work
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
mkdir -p "$work/account"
python3 - "$work/account" "$files" <<'PY'
import os, sys
folder, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    open(os.path.join(folder, "file%06d.zip" % i), "w").close()
PY
start=$(date +%s%N)
count=$(ls -f "$work/account" | wc -l)
peer_ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "ls -f | wc -l: $count entries in $peer_ms ms"
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TMPDIR="$work/tmp" \
  bash -c "mkdir -p '$work/home' '$work/tmp' && $pin '$prog' '$work/account'" | while read -r line; do
    echo "$line"
    ms=$(sed -n 's/.* shown \([0-9]*\) ms.*/\1/p' <<<"$line")
    [ -n "$ms" ] && echo "  ratio to ls -f: $(python3 -c "print('%.1f' % ($ms / max(1, $peer_ms)))") x"
  done
