#!/usr/bin/env bash
# JPEG recompression beside its peers on camera photos and their cjpeg -quality 75 and 90 re-encodings:
# our packed total against cjxl's lossless JPEG transcoding (counted only where djxl restores the file
# byte for byte), bzip2 -9 and xz -9; encode and decode time of one 12 MP photo against bzip2 -9 / -d;
# peak memory of our run. Usage: bench/jzip/run-bench.sh [BUILD_DIR] (a Release build with qv_jzip_bench).
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
prog=$(qv_bench_program "$build" qv_jzip_bench)
[ -x "$prog" ] || { echo "build qv_jzip_bench first (cmake --build $build --target qv_jzip_bench)"; exit 1; }
qv_bench_scratch work
pin="taskset -c 0-7"
src=/usr/share/forensics-samples/original-files
photos=("$src/pic1/IMG_20200827_231612.jpg" "$src/pic2/IMG_20191224_234846.jpg" "$src/pic2/IMG_20200124_231153.jpg" "$src/pic2/IMG_20200608_111614.jpg")
files=()
for p in "${photos[@]}"; do
  b=$(basename "$p" .jpg)
  cp "$p" "$work/$b.jpg"
  files+=("$work/$b.jpg")
  djpeg -outfile "$work/$b.ppm" "$p"
  for q in 75 90; do
    cjpeg -quality $q -outfile "$work/$b-q$q.jpg" "$work/$b.ppm"
    files+=("$work/$b-q$q.jpg")
  done
  rm -f "$work/$b.ppm"
done

ours=0 jxl=0 bz=0 xzt=0 orig=0 jxlorig=0
$pin "$prog" "${files[@]}" >"$work/ours.txt"
cat "$work/ours.txt"
while read -r name size packed enc dec ok _; do
  [ "$name" = peak_rss_kib ] && continue
  [ "$ok" = ok ] || { echo "$name: $ok"; continue; }
  orig=$((orig + size)); ours=$((ours + packed))
  $pin cjxl "$name" "$work/x.jxl" >/dev/null 2>&1 && $pin djxl "$work/x.jxl" "$work/x.jpg" >/dev/null 2>&1 || true
  if cmp -s "$name" "$work/x.jpg"; then
    jxl=$((jxl + $(stat -c %s "$work/x.jxl"))); jxlorig=$((jxlorig + packed))
  else
    echo "$(basename "$name"): cjxl does not restore it"
  fi
  bz=$((bz + $(bzip2 -9 -c "$name" | wc -c)))
  xzt=$((xzt + $(xz -9 -c "$name" | wc -c)))
done <"$work/ours.txt"
echo "total: original $orig, ours $ours ($(echo "scale=3; $ours / $orig" | bc)), bzip2 -9 $bz, xz -9 $xzt"
[ "$jxl" -gt 0 ] && echo "ours / cjxl on the files cjxl restores: $(echo "scale=3; $jxlorig / $jxl" | bc) (goal <= 1.05)"

# One photo timed again beside bzip2: rounds of bzip2 -9, bzip2 -d and one run of ours in turn, the best
# of each kept (QV_BENCH_ROUNDS, default five), so that a busy machine weighs on both sides alike.
one="${files[0]}"
bzip2 -9 -c "$one" >"$work/one.bz2"
bzenc="" bzdec="" enc="" dec=""
best() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc)" = 1 ]; then echo "$2"; else echo "$1"; fi; }
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for _ in $(seq "${QV_BENCH_ROUNDS:-5}"); do
  bzenc=$(best "$bzenc" "$(qv_runs=1 qv_best bzip2 -9 -c "'$one'")")
  bzdec=$(best "$bzdec" "$(qv_runs=1 qv_best bzip2 -d -c "'$work/one.bz2'")")
  read -r _ _ _ e d _ < <(QV_JZIP_RUNS=1 $pin "$prog" "$one" | head -1)
  enc=$(best "$enc" "$e"); dec=$(best "$dec" "$d")
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "one 12 MP photo: encode $enc s (bzip2 -9 $bzenc s, ratio $(qv_ratio "$enc" "$bzenc")), decode $dec s (bzip2 -d $bzdec s, ratio $(qv_ratio "$dec" "$bzdec")); goal <= 1"
grep peak_rss_kib "$work/ours.txt" | awk '{printf "peak memory %.1f MiB (goal < 128)\n", $2 / 1024}'
