#!/bin/bash
# Zip write benchmark: qvtool add/delete beside 7z, zip and zstd, side by side in one run, every tool
# pinned to the same CPUs (default 0-7: 8 cores), page cache warm, best of 3 runs, peak RSS from
# /usr/bin/time. Each figure is printed as a ratio to the peer measured in the same run (peer time /
# our time: above 1 means faster than the peer), with the target beside it:
#   tree  Deflate 6        vs 7z a -tzip -mx5 -mmt=8  (>= 1.5 x, archive not larger) and zip -6 -r (>= 4 x)
#   big   Deflate 6        vs 7z a -tzip -mx5 -mmt=8  (>= 6 x, archive not larger)
#   big   Zstandard 3      vs zstd -3 -T8             (>= 0.5 x)
#   add one file to / delete one member from a 10,000-member archive vs zip (>= 0.5 x, no member
#         recompressed: every other member keeps its compressed size, CRC and method)
#   scaling: many items in one add vs the same files added one call at a time (>= 5 x); bzip2, whose
#         coder has no threads of its own, so the figure shows items running side by side
#   peak memory of every qvtool run (< 1.5 GiB)
#   for information: the tree stored beside zip -0 -r (the fixed cost of a member)
# Usage: bench/zipwrite/run-bench.sh [BUILD_DIR [CORPUS_DIR]]
#   BUILD_DIR: a Release build with bin/qvtool (default build/bench-release); CORPUS_DIR (default
#   /tmp/qv-wcorpus) is made once by shared/bench/make-corpus.sh: many/ (over 10,000 files of C headers
#   and documentation) and big.bin (256 MiB of shared libraries and a tar of the headers).
# Environment: QV_BENCH_CPUS (taskset list, default 0-7), QV_BENCH_RUNS (default 3), QV_BENCH_ONLY=tree
# (the two tree adds alone).
# When qvtool cannot add yet (exit 2) the peer figures are printed alone and our side says so.
set -u
source "$(dirname "$0")/../common.sh"
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/bench-release}
corpus=${2:-/tmp/qv-wcorpus}
cpus=${QV_BENCH_CPUS:-0-7}
runs=${QV_BENCH_RUNS:-3}
qvtool="$build/bin/qvtool"
[ -x "$qvtool" ] || { echo "no qvtool in $build/bin (build it: ninja -C $build qvtool)"; exit 1; }
for t in 7z zip zstd python3 unzip; do
  command -v $t >/dev/null || { echo "missing peer tool $t"; exit 1; }
done
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$cpus")

qv_bench_corpus "$corpus" || { echo "corpus failed"; exit 1; }
qv_bench_scratch tmp

# timed SETUP CMD...: best wall time (ms) of $runs runs of CMD (run in the corpus folder, so stored names
# are many/... and big.bin for every tool) after SETUP (untimed, run in $tmp), the peak RSS (KiB) and
# the CPU time (user + system, ms) of the best run; prints "ms rss status cpu". A failing CMD gives
# status != 0.
timed() {
  local setup=$1; shift
  local best="" rss=0 st=0 cpu=0
  for ((r = 0; r < runs; r++)); do
    (cd "$tmp" && eval "$setup") >/dev/null 2>&1
    local s e t m c
    s=$(date +%s%N)
    (cd "$corpus" && /usr/bin/time -o "$tmp/.rss" -f '%M %U %S' "${pin[@]}" "$@" >"$tmp/.out" 2>"$tmp/.err")
    st=$?
    e=$(date +%s%N)
    m=$(tail -1 "$tmp/.rss" 2>/dev/null | awk '{print $1}')
    c=$(tail -1 "$tmp/.rss" 2>/dev/null | awk '{printf "%d", ($2 + $3) * 1000}')
    t=$(((e - s) / 1000000))
    [ "$st" -ne 0 ] && break
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; cpu=${c:-0}; fi
    [ "$m" -gt "$rss" ] 2>/dev/null && rss=$m
  done
  echo "${best:-0} $rss $st $cpu"
}

# ours SETUP CMD...: as timed, for a qvtool run; keeps the peak memory in $tmp/.peak, says why a run
# failed, and leaves $tmp/.ok only when it succeeded (the checks after it look there).
ours() {
  local res
  rm -f "$tmp/.ok"
  res=$(timed "$@")
  read -r _ m st _ <<<"$res"
  if [ "$st" -ne 0 ]; then
    echo "  (quova failed with exit $st: $(head -c 300 "$tmp/.err" | tr '\n' ' '))" >&2
  else
    touch "$tmp/.ok"
  fi
  local peak
  peak=$(cat "$tmp/.peak" 2>/dev/null || echo 0)
  [ "$m" -gt "$peak" ] 2>/dev/null && echo "$m" >"$tmp/.peak"
  echo "$res"
}

# report LABEL OURS PEER PEERNAME TARGET: one line with both times and the ratio peer/ours, then both
# CPU times (user + system) and how many cores each kept busy on average.
report() {
  local o orss ost ocpu p prss pst pcpu
  read -r o orss ost ocpu <<<"$2"
  read -r p prss pst pcpu <<<"$3"
  if [ "$pst" -ne 0 ]; then
    printf '%-30s peer %s failed (exit %s)\n' "$1" "$4" "$pst"
    return
  fi
  if [ "$ost" -ne 0 ]; then
    awk -v l="$1" -v p="$p" -v n="$4" -v pr="$prss" \
      'BEGIN{printf "%-30s quova  (not yet)           %-12s %8d ms (%4d MiB)\n", l, n, p, pr/1024}'
    return
  fi
  awk -v l="$1" -v o="$o" -v p="$p" -v n="$4" -v r="$orss" -v pr="$prss" -v t="$5" \
    'BEGIN{ if (o < 1) o = 1; printf "%-30s quova %8d ms (%4d MiB)  %-12s %8d ms (%4d MiB)  ratio %5.2f x  (target %s)\n", l, o, r/1024, n, p, pr/1024, p/o, t}'
  awk -v o="$o" -v p="$p" -v oc="${ocpu:-0}" -v pc="${pcpu:-0}" -v n="$4" \
    'BEGIN{ if (o < 1) o = 1; if (p < 1) p = 1; printf "%-30s quova cpu %8d ms (%4.1f cores)  %-12s cpu %8d ms (%4.1f cores)\n", "", oc, oc/o, n, pc, pc/p}'
}

# sizes OURS PEER PEERNAME [info]: archive sizes and whether ours is not larger (with "info" only the
# sizes: a Zip archive beside a bare compressed stream).
sizes() {
  [ -f "$tmp/.ok" ] && [ -f "$tmp/$1" ] || return
  local a b
  a=$(stat -c %s "$tmp/$1")
  b=$(stat -c %s "$tmp/$2")
  awk -v a="$a" -v b="$b" -v n="$3" -v info="${4:-}" \
    'BEGIN{printf "%-30s quova %d bytes, %s %d bytes: %s (%.3f)\n", "  size", a, n, b,
           (info != "" ? "for information" : a <= b ? "not larger" : "LARGER"), a/b}'
}

# verify ARCHIVE: unzip -t of an archive we wrote (not timed).
verify() {
  [ -f "$tmp/.ok" ] && [ -f "$tmp/$1" ] || return
  if unzip -tqq "$tmp/$1" >/dev/null 2>&1; then echo "  $1: unzip -t OK"; else echo "  $1: unzip -t FAILED"; fi
}

nfiles=$(find "$corpus/many" -type f | wc -l)
echo "corpus: many/ $nfiles files, $(du -sb "$corpus/many" | cut -f1) bytes; big.bin $(stat -c %s "$corpus/big.bin") bytes"
echo "cpus: $cpus; best of $runs; ratio = peer time / quova time"

echo "== add the tree, Deflate level 6"
q=$(ours 'rm -f q.zip' "$qvtool" add "$tmp/q.zip" many --method deflate --level 6)
p7=$(timed 'rm -f 7.zip' 7z a -tzip -mx5 -mmt=8 -bso0 -bsp0 "$tmp/7.zip" many)
pz=$(timed 'rm -f z.zip' zip -q -6 -r "$tmp/z.zip" many)
report "add tree deflate 6" "$q" "$p7" "7z -mx5" ">= 1.5 x"
sizes q.zip 7.zip "7z"
report "add tree deflate 6" "$q" "$pz" "zip -6 -r" ">= 4 x"
verify q.zip
# The fixed cost of a member, without compression (no target).
q=$(ours 'rm -f q0.zip' "$qvtool" add "$tmp/q0.zip" many --method store)
pz=$(timed 'rm -f z0.zip' zip -q -0 -r "$tmp/z0.zip" many)
report "add tree stored (info)" "$q" "$pz" "zip -0 -r" "-"
verify q0.zip

if [ "${QV_BENCH_ONLY:-}" = tree ]; then
  awk -v m="$(cat "$tmp/.peak" 2>/dev/null || echo 0)" 'BEGIN{printf "quova peak RSS over the tree runs: %d MiB\n", m/1024}'
  exit 0
fi

echo "== add the 256 MiB file"
q=$(ours 'rm -f qb.zip' "$qvtool" add "$tmp/qb.zip" big.bin --method deflate --level 6)
p7=$(timed 'rm -f 7b.zip' 7z a -tzip -mx5 -mmt=8 -bso0 -bsp0 "$tmp/7b.zip" big.bin)
report "add big deflate 6" "$q" "$p7" "7z -mx5" ">= 6 x"
sizes qb.zip 7b.zip "7z"
verify qb.zip
q=$(ours 'rm -f qz.zip' "$qvtool" add "$tmp/qz.zip" big.bin --method zstd --level 3)
pz=$(timed 'rm -f big.bin.zst' zstd -q -f -3 -T8 big.bin -o "$tmp/big.bin.zst")
report "add big zstd 3" "$q" "$pz" "zstd -3 -T8" ">= 0.5 x"
sizes qz.zip big.bin.zst "zstd" info

echo "== one change to a 10,000-member archive"
(cd "$corpus" && find many -type f | LC_ALL=C sort | head -10000 >"$tmp/list")
(cd "$corpus" && zip -q -6 "$tmp/base.zip" -@ <"$tmp/list")
head -c 1000000 "$corpus/big.bin" >"$tmp/extra.bin"
victim=$(sed -n 5000p "$tmp/list")
echo "base.zip: $(unzip -Z1 "$tmp/base.zip" | wc -l) members, $(stat -c %s "$tmp/base.zip") bytes"
# members NAME: "name method crc sha1-of-the-stored-bytes" of every member, for the recompression check:
# a member copied unchanged keeps its compressed bytes exactly.
cat >"$tmp/members.py" <<'EOF'
import hashlib, struct, sys, zipfile
f = open(sys.argv[1], 'rb')
for i in zipfile.ZipFile(sys.argv[1]).infolist():
    f.seek(i.header_offset)
    h = f.read(30)
    n, e = struct.unpack('<HH', h[26:30])
    f.seek(i.header_offset + 30 + n + e)
    print(i.filename, i.compress_type, i.CRC, hashlib.sha1(f.read(i.compress_size)).hexdigest())
EOF
unchanged() {  # unchanged BEFORE AFTER SKIPNAME: members of BEFORE kept with identical data in AFTER
  [ -f "$tmp/.ok" ] && [ -f "$tmp/$2" ] || return
  python3 "$tmp/members.py" "$tmp/$1" | grep -v "^$3 " | sort >"$tmp/m1"
  python3 "$tmp/members.py" "$tmp/$2" | sort >"$tmp/m2"
  local lost
  lost=$(comm -23 "$tmp/m1" "$tmp/m2" | wc -l)
  echo "  $2: $lost of $(wc -l <"$tmp/m1") kept members recompressed or changed"
}
q=$(ours 'cp base.zip qa.zip' "$qvtool" add "$tmp/qa.zip" "$tmp/extra.bin" --method deflate --level 6)
pz=$(timed 'cp base.zip za.zip' zip -q -6 -j "$tmp/za.zip" "$tmp/extra.bin")
report "add one file" "$q" "$pz" "zip" ">= 0.5 x"
unchanged base.zip qa.zip extra.bin
verify qa.zip
q=$(ours 'cp base.zip qd.zip' "$qvtool" delete "$tmp/qd.zip" "$victim")
pz=$(timed 'cp base.zip zd.zip' zip -q -d "$tmp/zd.zip" "$victim")
report "delete one member" "$q" "$pz" "zip -d" ">= 0.5 x"
unchanged base.zip qd.zip "$victim"
[ -f "$tmp/.ok" ] && echo "  qd.zip: $(unzip -Z1 "$tmp/qd.zip" | wc -l) members"
verify qd.zip

echo "== scaling: many items at once vs one item at a time (bzip2 level 9)"
mkdir -p "$tmp/parts"
items=24
for ((i = 0; i < items; i++)); do
  dd if="$corpus/big.bin" of="$tmp/parts/p$i.bin" bs=1M skip=$((i * 10)) count=2 status=none
done
q1=$(ours 'rm -f s1-*.zip' sh -c "for f in $tmp/parts/*.bin; do \"$qvtool\" add $tmp/s1-\$(basename \$f).zip \$f --method bzip2 --level 9 || exit \$?; done")
qn=$(ours 'rm -f sn.zip' "$qvtool" add "$tmp/sn.zip" "$tmp/parts" --method bzip2 --level 9)
report "$items items at once" "$qn" "$q1" "one by one" ">= 5 x"
q1=$(ours 'rm -f s1-*.zip' sh -c "for f in $tmp/parts/*.bin; do \"$qvtool\" add $tmp/s1-\$(basename \$f).zip \$f --method deflate --level 6 || exit \$?; done")
qn=$(ours 'rm -f sn.zip' "$qvtool" add "$tmp/sn.zip" "$tmp/parts" --method deflate --level 6)
report "$items items (deflate 6, info)" "$qn" "$q1" "one by one" "-"

echo "== peak memory"
awk -v m="$(cat "$tmp/.peak" 2>/dev/null || echo 0)" 'BEGIN{printf "quova peak RSS over all runs: %d MiB (target < 1536 MiB): %s\n", m/1024, (m < 1536*1024 ? "OK" : "OVER")}'
