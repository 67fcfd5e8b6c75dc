#!/bin/bash
# Backup job benchmark, all in one run on the corpus's many/, warm cache, pinned to 8 cores, best of three:
#   - the job as a schedule runs it: `quova --script runjob JOB` with no instance running (a headless
#     instance starts, runs the job to its close-out and quits), in a home of its own;
#   - the same job run inside one process (qv_backup_bench), which leaves out the instance's start and quit;
#   - `zip -r -9` and `7z a -tzip -mmt=8 -mx=9 -mm=Deflate`, the peers at the job's own method and level
#     (the job writes Deflate at level 9);
#   - qvtool add at that method and level, the engine alone.
# Targets: the headless job at most 0.6 x zip's time and no slower than 7z; its archive within 2 % of zip's;
# the run's private folder at most twice the tree; with the progress window, no main-thread stall over 50 ms.
#   bash bench/backup/run-bench.sh [BUILD_DIR] [CORPUS_DIR]   (a Release build with quova, qvtool, qv_backup_bench)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
corpus=${2:-${TMPDIR:-/tmp}/quova-corpus}
prog=$(qv_bench_program "$build" qv_backup_bench)
quova=$(qv_bench_program "$build" quova)
[ -x "$prog" ] || { echo "no qv_backup_bench in $build: build that target first" >&2; exit 1; }
[ -x "$quova" ] || { echo "no quova in $build: build that target first" >&2; exit 1; }
qv_bench_scratch work
qv_bench_corpus "$corpus"
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
tree=$(du -sb "$corpus/many" | cut -f1)
files=$(find "$corpus/many" -type f | wc -l)
find "$corpus/many" -type f -exec cat {} + >/dev/null 2>&1 || true  # a warm cache

# best VAR COMMAND...: the best of three wall times of the command, in milliseconds, into VAR.
best() {
  local var=$1 b="" s e t
  shift
  for i in 1 2 3; do
    s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N)
    t=$(awk -v s="$s" -v e="$e" 'BEGIN{printf "%.1f", (e - s) * 1000}')
    if [ -z "$b" ] || awk "BEGIN{exit !($t < $b)}"; then b=$t; fi
  done
  printf -v "$var" %s "$b"
}

zip_run() { rm -f "$work/zip.zip"; (cd "$corpus" && $pin zip -r -9 -q "$work/zip.zip" many); }
best zip_ms zip_run
zip_size=$(stat -c %s "$work/zip.zip")
rm -f "$work/zip.zip"

sevenz_ms="" sevenz_size=""
if command -v 7z >/dev/null; then
  sevenz_run() { rm -f "$work/7z.zip"; (cd "$corpus" && $pin 7z a -tzip -mmt=8 -mx=9 -mm=Deflate -bd "$work/7z.zip" many); }
  best sevenz_ms sevenz_run
  sevenz_size=$(stat -c %s "$work/7z.zip")
  rm -f "$work/7z.zip"
fi

# The engine alone at the job's method and level, for what the job adds to it.
qvtool=$(qv_bench_program "$build" qvtool)
tool_ms=""
if [ -x "$qvtool" ]; then
  tool_run() { rm -f "$work/tool.zip"; $pin "$qvtool" add "$work/tool.zip" "$corpus/many" --method deflate --level 9; }
  best tool_ms tool_run
  rm -f "$work/tool.zip"
fi

# The headless job: a home of its own, past its first run, sending no usage events.
home="$work/home"
mkdir -p "$home/.config/Quova" "$work/run" "$work/tmp"
chmod 700 "$work/run"
printf '[General]\nfirstUseAskMeNextTime=false\nprefsShowWelcomeOnStart=false\nAnalyticsDoNotSend=true\n' \
  > "$home/.config/Quova/Quova.ini"
cat > "$work/job.qjf" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<quovamacjob version="1" minmacosrun="0" minmacosedit="0">
  <items>
    <item>$corpus/many</item>
  </items>
  <zipPath>$work/headless</zipPath>
  <zipName>bench</zipName>
  <options>
    <flags>0001</flags>
    <progress>NO</progress>
    <includeFilter>*.*</includeFilter>
  </options>
</quovamacjob>
EOF
headless_run() {
  rm -rf "$work/headless"
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$work/run" \
    TMPDIR="$work/tmp" QT_QPA_PLATFORM=offscreen $pin "$quova" --script runjob "$work/job.qjf"
}
best headless_ms headless_run
headless_size=$(stat -c %s "$work/headless/bench.zip")
rm -rf "$work/headless"

best_job="" line=""
for i in 1 2 3; do
  rm -rf "$work/out$i"
  l=$($pin "$prog" "$corpus/many" "$work/out$i")
  t=$(echo "$l" | sed -n 's/^job succeeded: \([0-9.]*\) ms.*/\1/p')
  [ -n "$t" ] || { echo "$l"; exit 1; }
  if [ -z "$best_job" ] || awk "BEGIN{exit !($t < $best_job)}"; then best_job=$t; line=$l; fi
  rm -rf "$work/out$i"
done
peak=$(echo "$line" | sed -n 's/.*at most \([0-9]*\) bytes.*/\1/p')

awk -v h="$headless_ms" -v hs="$headless_size" -v j="$best_job" -v z="$zip_ms" -v zs="$zip_size" \
    -v x="$sevenz_ms" -v xs="$sevenz_size" -v q="$tool_ms" -v p="$peak" -v t="$tree" -v n="$files" 'BEGIN {
  printf "tree: %d files, %d bytes\n", n, t
  printf "zip -r -9: %.1f ms, %d bytes\n", z, zs
  if (x != "") printf "7z a -tzip -mmt=8 -mx=9 -mm=Deflate: %.1f ms, %d bytes\n", x, xs
  printf "quova --script runjob (headless, start to quit): %.1f ms, %d bytes\n", h, hs
  printf "the job in one process (no start or quit): %.1f ms\n", j
  if (q != "") printf "qvtool add --method deflate --level 9 (the engine alone): %.1f ms\n", q
  printf "headless job / zip -9 %.2f (target 0.6); archive / zip %.3f (within 2 %%)\n", h / z, hs / zs
  if (x != "") printf "headless job / 7z %.2f (target 1)\n", h / x
  printf "job in one process / zip -9 %.2f; its start and quit %.1f ms\n", j / z, h - j
  if (q != "") printf "engine alone / zip -9 %.2f: the share of the job that is the level-9 Deflate itself %.2f\n", q / z, q / h
  printf "private folder / tree %.2f (target 2)\n", p / t
}'
$pin "$prog" "$corpus/many" "$work/window" --window
