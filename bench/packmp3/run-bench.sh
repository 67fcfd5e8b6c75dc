#!/bin/bash
# MP3 recompression (Zip method 94) beside the general compressors in one run, pinned to 8 cores. The
# corpus: music (the OGG tracks of drascula-music, decoded with oggdec and encoded with lame at 128, 192,
# 256 and 320 kbit/s and -V2) and the speech MP3s of forensics-samples-files. Per set: the saving of ours,
# bzip2 -9 (the Zip fallback), xz -9 and 7z -mx9; per file: our pack and unpack speed against bzip2 -9
# and bzip2 -d on the same file, and our peak memory against the file size.
# Usage: bench/packmp3/run-bench.sh [BUILD_DIR] [TRACKS]   (BUILD_DIR: a Release build; TRACKS default 6)
set -eu
source "$(dirname "$0")/../common.sh"
build=${1:-$(dirname "$0")/../../build/release}
tracks=${2:-6}
bench=$(qv_bench_program "$build" qv_packmp3_bench)
[ -x "$bench" ] || { echo "build qv_packmp3_bench first (ninja -C $build qv_packmp3_bench)"; exit 1; }
qv_bench_scratch work
pin="taskset -c 0-7"
qv_runs=${qv_runs:-5}

# best_pair A B: the best wall-clock seconds of A and of B over $qv_runs turns of A then B.
best_pair() {
  local ba="" bb="" a b
  for _ in $(seq "$qv_runs"); do
    a=$(qv_runs=1 qv_best "$1")
    b=$(qv_runs=1 qv_best "$2")
    if [ -z "$ba" ] || [ "$(echo "$a < $ba" | bc)" = 1 ]; then ba=$a; fi
    if [ -z "$bb" ] || [ "$(echo "$b < $bb" | bc)" = 1 ]; then bb=$b; fi
  done
  echo "$ba $bb"
}

mkdir -p "$work/music" "$work/speech"
n=0
for ogg in /usr/share/scummvm/drascula/audio/track*.ogg; do
  [ $n -lt "$tracks" ] || break
  n=$((n + 1))
  t=$(basename "$ogg" .ogg)
  oggdec -Q -o "$work/$t.wav" "$ogg"
  for q in "-b 128" "-b 192" "-b 256" "-b 320" "-V2"; do
    lame --quiet $q "$work/$t.wav" "$work/music/$t${q// /}.mp3"
  done
  rm -f "$work/$t.wav"
done
cp /usr/share/forensics-samples/original-files/audio*/*.mp3 "$work/speech/" 2>/dev/null || true

for set in music speech; do
  orig=0 ours=0 bz=0 xzs=0 sz=0
  for f in "$work/$set"/*.mp3; do
    [ -f "$f" ] || continue
    s=$(stat -c %s "$f")
    # ours and the peer's runs take turns, so that load from elsewhere falls on both alike
    read -r tc tbc <<<"$(best_pair "$bench c $f $work/p" "bzip2 -9 -c $f > $work/b.bz2")"
    # both unpacks drop what they restore, as bzip2 -d -c > /dev/null does; the memory run keeps it
    read -r td tbd <<<"$(best_pair "$bench d $work/p /dev/null" "bzip2 -d -c $work/b.bz2 > /dev/null")"
    mem=$( { /usr/bin/time -f %M $pin "$bench" c "$f" "$work/p" 2>&1 >/dev/null; } | tail -1)
    memd=$( { /usr/bin/time -f %M $pin "$bench" d "$work/p" "$work/back" 2>&1 >/dev/null; } | tail -1)
    cmp -s "$f" "$work/back" || echo "  ROUND TRIP FAILED: $f"
    p=$(stat -c %s "$work/p")
    xz -9 -c "$f" > "$work/x.xz"
    rm -f "$work/a.7z"; 7z a -t7z -mx9 "$work/a.7z" "$f" >/dev/null
    orig=$((orig + s)) ours=$((ours + p)) bz=$((bz + $(stat -c %s "$work/b.bz2")))
    xzs=$((xzs + $(stat -c %s "$work/x.xz"))) sz=$((sz + $(stat -c %s "$work/a.7z")))
    echo "  $(basename "$f"): $s -> $p; pack ${tc}s (bzip2 -9 ${tbc}s, speed ratio $(qv_ratio "$tbc" "$tc")); unpack ${td}s (bzip2 -d ${tbd}s, speed ratio $(qv_ratio "$tbd" "$td")); peak KiB pack $mem unpack $memd (file $((s / 1024)))"
  done
  [ "$orig" -gt 0 ] || continue
  python3 -c "
o,a,b,x,z=$orig,$ours,$bz,$xzs,$sz
print('== $set: %d bytes; saved: ours %.1f %%, bzip2 -9 %.1f %%, xz -9 %.1f %%, 7z -mx9 %.1f %%' % (o, 100-100*a/o, 100-100*b/o, 100-100*x/o, 100-100*z/o))"
done
echo "load average: $(cut -d" " -f1-3 /proc/loadavg)"
