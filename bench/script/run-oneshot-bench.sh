#!/bin/bash
# One-shot script commands beside the engine driver: with no Quova running, `quova --script` answers a
# name command and extracts a small archive as a command-line tool would. Each run has its own HOME,
# XDG folders and TMPDIR (so no instance runs and nothing is kept between runs), pinned to 8 cores, best
# of five. Targets: get-file-name under 0.1 s (beside `qvtool list` of the archive); the extract at most
# 0.3 s beyond `qvtool extract` of the same archive; nothing on standard error.
#   bash bench/script/run-oneshot-bench.sh [BUILD_DIR]   (a Release build with quova and qvtool)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
quova=$(qv_bench_program "$build" quova)
qvtool=$(qv_bench_program "$build" qvtool)
[ -x "$quova" ] && [ -x "$qvtool" ] || { echo "no quova or qvtool in $build: build both first" >&2; exit 1; }
qv_bench_scratch work
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"

# The sandbox of every run: no display, no session bus, no instance of the user's.
mkdir -p "$work/home" "$work/tmp" "$work/config" "$work/data" "$work/cache" "$work/run"
chmod 700 "$work/run"
sandbox="env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS HOME=$work/home TMPDIR=$work/tmp \
XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run"

mkdir -p "$work/src/docs"
for i in 1 2 3 4 5 6 7 8; do head -c 20000 /dev/urandom | base64 > "$work/src/docs/note$i.txt"; done
(cd "$work/src" && zip -qr "$work/small.zip" docs)

qv_runs=5
t_list=$(qv_best "$sandbox $qvtool list $work/small.zip")
t_unzip_l=$(qv_best "$sandbox unzip -l $work/small.zip")
t_name=$(qv_best "$sandbox $quova --script get-file-name $work/small.zip")
t_tool=$(qv_best "rm -rf $work/out; $sandbox $qvtool extract $work/small.zip $work/out")
t_unzip=$(qv_best "rm -rf $work/out; $sandbox unzip -q $work/small.zip -d $work/out")
t_extract=$(qv_best "rm -rf $work/out; $sandbox $quova --script extract --archive $work/small.zip --Destination $work/out")

# What a run leaves on standard error, and that the extraction arrived.
rm -rf "$work/out"
err_name=$($sandbox $pin "$quova" --script get-file-name "$work/small.zip" 2>&1 >/dev/null || true)
err_extract=$($sandbox $pin "$quova" --script extract --archive "$work/small.zip" --Destination "$work/out" 2>&1 >/dev/null || true)
diff -r "$work/src/docs" "$work/out/docs" >/dev/null || { echo "the script extraction differs from its source" >&2; exit 1; }

awk -v l="$t_list" -v ul="$t_unzip_l" -v n="$t_name" -v q="$t_tool" -v u="$t_unzip" -v x="$t_extract" 'BEGIN {
  printf "qvtool list: %.3f s   unzip -l: %.3f s\n", l, ul
  printf "quova --script get-file-name: %.3f s (target 0.1 s; %.2f x qvtool list)\n", n, n / l
  printf "qvtool extract: %.3f s   unzip: %.3f s\n", q, u
  printf "quova --script extract: %.3f s, %.3f s beyond qvtool extract (target 0.3 s)\n", x, x - q
}'
echo "standard error of get-file-name: ${err_name:-(nothing)}"
echo "standard error of extract: ${err_extract:-(nothing)}"
