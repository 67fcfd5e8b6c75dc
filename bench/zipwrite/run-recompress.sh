#!/bin/bash
# Zip write benchmark of the recompressed methods: qvtool add --method best (JPEG members 96, MP3
# members 94, each checked by decoding it again before its entry is completed) beside the peers, in one
# run, every tool pinned to the same CPUs (default 0-7).
#   photos: camera photos of forensics-samples and their cjpeg -quality 75 and 90 re-encodings; the
#           archive (Zip headers included) against the total of cjxl's lossless transcodes of the same
#           files (goal <= 1.05 x), beside 7z a -t7z -mx9 and bzip2 -9 of each file
#   music:  drascula-music tracks decoded with oggdec and encoded with lame at 128, 192, 256 and
#           320 kbit/s and -V2; the archive's saving against the files (goal >= 15 %), beside 7z -mx9
#           and bzip2 -9
#   rate:   each set added in one call against the same files added one call each (the sum of the
#           calls' times), in bytes a second (goal >= 3 x: one member's encoder and check run beside
#           the others')
# Usage: bench/zipwrite/run-recompress.sh [BUILD_DIR [TRACKS]]   (BUILD_DIR: a Release build with
# bin/qvtool, default build/bench-release; TRACKS: music tracks, default 6)
# Environment: QV_BENCH_CPUS (taskset list, default 0-7), QV_BENCH_RUNS (best of, default 3),
# QV_BENCH_ONLY=photos or music (one set alone).
# The cores the all-at-once add kept busy (CPU time / wall time) are printed beside its rate: on a
# machine shared with other work, fewer than the pinned ones means the rate figure is bounded by that.
set -eu
source "$(dirname "$0")/../common.sh"
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/bench-release}
tracks=${2:-6}
qvtool="$build/bin/qvtool"
[ -x "$qvtool" ] || { echo "no qvtool in $build/bin (build it: ninja -C $build qvtool)"; exit 1; }
for t in cjpeg djpeg cjxl djxl lame oggdec 7z bzip2 python3 bc taskset; do
  command -v $t >/dev/null || { echo "missing tool $t"; exit 1; }
done
pin="taskset -c ${QV_BENCH_CPUS:-0-7}"
qv_runs=${QV_BENCH_RUNS:-3}
qv_bench_scratch work

# The photos.
src=/usr/share/forensics-samples/original-files
mkdir -p "$work/photos"
for p in "$src"/pic1/IMG_20200827_231612.jpg "$src"/pic2/IMG_20191224_234846.jpg "$src"/pic2/IMG_20200124_231153.jpg \
         "$src"/pic2/IMG_20200608_111614.jpg; do
  [ -f "$p" ] || { echo "missing photo $p (package forensics-samples-files)"; exit 1; }
  b=$(basename "$p" .jpg)
  cp "$p" "$work/photos/$b.jpg"
  djpeg -outfile "$work/$b.ppm" "$p"
  for q in 75 90; do cjpeg -quality $q -outfile "$work/photos/$b-q$q.jpg" "$work/$b.ppm"; done
  rm -f "$work/$b.ppm"
done

# The music.
mkdir -p "$work/music"
n=0
for ogg in /usr/share/scummvm/drascula/audio/track*.ogg; do
  [ -f "$ogg" ] || { echo "missing drascula-music tracks"; exit 1; }
  [ $n -lt "$tracks" ] || break
  n=$((n + 1))
  t=$(basename "$ogg" .ogg)
  oggdec -Q -o "$work/$t.wav" "$ogg"
  for q in "-b 128" "-b 192" "-b 256" "-b 320" "-V2"; do lame --quiet $q "$work/$t.wav" "$work/music/$t${q// /}.mp3"; done
  rm -f "$work/$t.wav"
done

# sum FILE...: their total size.
sum() { local s=0 f; for f in "$@"; do s=$((s + $(stat -c %s "$f"))); done; echo $s; }
# methods ZIP: the count of each method in the archive, as "method count" pairs.
methods() {
  python3 - "$1" <<'PY'
import sys, zipfile, collections
c = collections.Counter(i.compress_type for i in zipfile.ZipFile(sys.argv[1]).infolist())
print(" ".join("%d:%d" % kv for kv in sorted(c.items())))
PY
}

for set in photos music; do
  [ -n "${QV_BENCH_ONLY:-}" ] && [ "$QV_BENCH_ONLY" != "$set" ] && continue
  files=("$work/$set"/*)
  orig=$(sum "${files[@]}")
  # All at once.
  rm -f "$work/all.zip"
  tall=$(qv_best "rm -f $work/all.zip; cd $work && $qvtool add $work/all.zip $set --method best")
  rm -f "$work/all.zip"
  (cd "$work" && /usr/bin/time -o "$work/.cpu" -f '%e %U %S' $pin "$qvtool" add "$work/all.zip" "$set" --method best >/dev/null)
  cores=$(awk '{ if ($1 > 0) printf "%.1f", ($2 + $3) / $1; else print "?" }' "$work/.cpu")
  (cd "$work" && "$qvtool" test "$work/all.zip" >/dev/null 2>&1) || echo "  qvtool test FAILED on $set"
  rm -rf "$work/back"; mkdir "$work/back"
  "$qvtool" extract "$work/all.zip" "$work/back" >/dev/null
  diff -r "$work/$set" "$work/back/$set" >/dev/null || echo "  EXTRACTED FILES DIFFER in $set"
  ours=$(stat -c %s "$work/all.zip")
  # One call each.
  tone=0
  for f in "${files[@]}"; do
    t=$(qv_best "rm -f $work/one.zip; cd $work && $qvtool add $work/one.zip $set/$(basename "$f") --method best")
    tone=$(echo "$tone + $t" | bc)
  done
  # The peers.
  bz=0 jxl=0 jxlmiss=0
  for f in "${files[@]}"; do
    bz=$((bz + $(bzip2 -9 -c "$f" | wc -c)))
    if [ "$set" = photos ]; then
      if $pin cjxl "$f" "$work/x.jxl" >/dev/null 2>&1 && djxl "$work/x.jxl" "$work/x.jpg" >/dev/null 2>&1 && cmp -s "$f" "$work/x.jpg"; then
        jxl=$((jxl + $(stat -c %s "$work/x.jxl")))
      else
        jxlmiss=$((jxlmiss + 1))
      fi
    fi
  done
  rm -f "$work/a.7z"
  (cd "$work" && $pin 7z a -t7z -mx9 "$work/a.7z" "$set" >/dev/null)
  sz=$(stat -c %s "$work/a.7z")
  echo "== $set: ${#files[@]} files, $orig bytes; methods $(methods "$work/all.zip")"
  python3 -c "
o,a,b,z,j,m=$orig,$ours,$bz,$sz,$jxl,$jxlmiss
print('  archive %d bytes: saved ours %.1f %%, 7z -mx9 %.1f %%, bzip2 -9 %.1f %%' % (a, 100-100*a/o, 100-100*z/o, 100-100*b/o))
print('  ours / 7z -mx9 %.3f, ours / bzip2 -9 %.3f' % (a/z, a/b))
if '$set' == 'photos':
    if j: print('  ours / cjxl lossless transcodes %.3f (goal <= 1.05)%s' % (a/j, '' if not m else ', %d files cjxl does not restore' % m))
else:
    print('  saving %.1f %% (goal >= 15 %%)' % (100-100*a/o))
print('  rate: all at once %.1f MB/s, one call each %.1f MB/s: %.2f x (goal >= 3); all at once kept $cores cores busy' % (o/$tall/1e6, o/$tone/1e6, $tone/$tall))
"
done
