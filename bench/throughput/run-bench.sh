#!/bin/bash
# Whole-machine throughput beside the peers, in one run on pinned cores, in alternating rounds (ours,
# then each peer, round after round); prints per line the min and median over the rounds of the ratio
# peer time / our time, and the archive sizes:
#   tree     adding the corpus's many/ tree at Deflate 6, against 7z a -tzip -mx5 -mmt
#   big      adding big.bin at Deflate 6, against 7z a -tzip -mx5 -mmt
#   extract  extracting our tree archive, against bsdtar -x, 7z x and unzip
#   window   the archive window's load of a 100,000-member zip, against qvtool list (the document load,
#            and the window until its root rows are painted beyond an empty window's start-up)
# Before timing, each archive of ours is read by unzip -t, 7z t, python3's zipfile and bsdtar, whose
# extracted bytes must equal the source's, and our extraction must equal 7z's byte for byte.
#   bench/throughput/run-bench.sh BUILD_DIR CORPUS_DIR   (a Release build with qvtool and qv_window_bench)
#   QV_BENCH_CPUS (0-7), QV_BENCH_ROUNDS (3), QV_BENCH_ONLY (tree,big,extract,window), QV_BENCH_LEVEL (6),
#   QV_BENCH_BASE (another build folder, timed as one more peer in the same rounds: before and after a change)
set -u
source "$(dirname "$0")/../common.sh"
build=$(cd "${1:?build folder}" && pwd)
corpus=$(cd "${2:?corpus folder}" && pwd)
cpus=${QV_BENCH_CPUS:-0-7}
rounds=${QV_BENCH_ROUNDS:-3}
only=${QV_BENCH_ONLY:-tree,big,extract,window}
level=${QV_BENCH_LEVEL:-6}
qvtool="$build/bin/qvtool"
[ -x "$qvtool" ] || { echo "no qvtool in $build/bin" >&2; exit 1; }
qv_bench_corpus "$corpus" || { echo "corpus failed" >&2; exit 1; }
qv_bench_scratch tmp
ncpu=$(taskset -c "$cpus" nproc)
want() { [[ ",$only," == *",$1,"* ]]; }
base=${QV_BENCH_BASE:+$(cd "$QV_BENCH_BASE" && pwd)}
# b LABEL DIR ARGS...: the base build's qvtool timed as t does, when there is one.
b() {
  [ -n "$base" ] || return 0
  local label=$1 dir=$2; shift 2
  LD_LIBRARY_PATH="$base/lib" t "$label" "$dir" "$base/bin/qvtool" "$@"
}
bpeer() { [ -n "$base" ] && echo "$1"; }

# t LABEL DIR CMD...: runs CMD in DIR pinned, appends "LABEL ms" to $tmp/times; a failure stops the bench.
t() {
  local label=$1 dir=$2; shift 2
  local s e
  s=$(date +%s%N)
  (cd "$dir" && taskset -c "$cpus" "$@" >/dev/null 2>"$tmp/.err") ||
    { echo "failed: $label: $(head -c 400 "$tmp/.err")" >&2; exit 1; }
  e=$(date +%s%N)
  echo "$label $(((e - s) / 1000000))" >> "$tmp/times"
}

# ratios LINE OURS PEER...: min and median over the rounds of peer / ours, and the medians of the times.
ratios() {
  python3 - "$tmp/times" "$@" <<'PY'
import statistics, sys
times = {}
for line in open(sys.argv[1]):
    k, v = line.split()
    times.setdefault(k, []).append(max(int(v), 1))
name, ours, peers = sys.argv[2], sys.argv[3], sys.argv[4:]
o = times[ours]
for p in peers:
    inverse = name == "window"  # ours over the peer's there: the goal is a ceiling
    r = [(ot / pt if inverse else pt / ot) for pt, ot in zip(times[p], o)]
    print("%-8s %-10s %7.0f ms  %-12s %7.0f ms   %s min %.2f  median %.2f" %
          (name, ours, statistics.median(o), p, statistics.median(times[p]),
           "ours/peer" if inverse else "peer/ours", min(r), statistics.median(r)))
PY
}

# same_as_source ARCHIVE SRC_PARENT: every reader sees the archive's members as the source files.
same_as_source() {
  local a=$1 src=$2
  unzip -tqq "$a" >/dev/null 2>&1 || { echo "unzip -t failed on $a" >&2; exit 1; }
  7z t "$a" >/dev/null 2>&1 || { echo "7z t failed on $a" >&2; exit 1; }
  python3 - "$a" "$src" <<'PY' || exit 1
import os, sys, zipfile
a, src = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(a) as z:
    n = 0
    for i in z.infolist():
        if i.is_dir(): continue
        with open(os.path.join(src, i.filename), "rb") as f:
            if z.read(i) != f.read(): sys.exit("python3: %s differs from the source" % i.filename)
        n += 1
print("python3: %d members equal the source" % n)
PY
  rm -rf "$tmp/chk" && mkdir "$tmp/chk"
  bsdtar -xf "$a" -C "$tmp/chk" || { echo "bsdtar -x failed on $a" >&2; exit 1; }
  for top in "$tmp/chk"/*; do
    diff -r "$top" "$src/$(basename "$top")" >/dev/null || { echo "bsdtar: $(basename "$top") differs" >&2; exit 1; }
  done
  rm -rf "$tmp/chk"
  echo "$(basename "$a"): unzip -t, 7z t, python3 and bsdtar read it as the source"
}

echo "load before: $(uptime | sed 's/.*load/load/'); cores $cpus ($ncpu); rounds $rounds"
: > "$tmp/times"
for ((r = 0; r < rounds; r++)); do
  if want tree; then
    rm -f "$tmp/q.zip" "$tmp/7.zip"
    t tree.quova "$corpus" "$qvtool" add "$tmp/q.zip" many --method deflate --level "$level"
    b tree.base "$corpus" add "$tmp/base.zip" many --method deflate --level "$level" && rm -f "$tmp/base.zip"
    t tree.7z "$corpus" 7z a -tzip -mx5 "-mmt=$ncpu" -bso0 -bsp0 "$tmp/7.zip" many
    if [ "$r" = 0 ]; then
      same_as_source "$tmp/q.zip" "$corpus"
      echo "tree sizes: quova $(stat -c %s "$tmp/q.zip")  7z $(stat -c %s "$tmp/7.zip")"
    fi
  fi
  if want big; then
    rm -f "$tmp/qb.zip" "$tmp/7b.zip"
    t big.quova "$corpus" "$qvtool" add "$tmp/qb.zip" big.bin --method deflate --level "$level"
    b big.base "$corpus" add "$tmp/base.zip" big.bin --method deflate --level "$level" && rm -f "$tmp/base.zip"
    t big.7z "$corpus" 7z a -tzip -mx5 "-mmt=$ncpu" -bso0 -bsp0 "$tmp/7b.zip" big.bin
    if [ "$r" = 0 ]; then
      same_as_source "$tmp/qb.zip" "$corpus"
      echo "big sizes: quova $(stat -c %s "$tmp/qb.zip")  7z $(stat -c %s "$tmp/7b.zip")"
    fi
  fi
done
want tree && ratios tree tree.quova tree.7z $(bpeer tree.base)
want big && ratios big big.quova big.7z $(bpeer big.base)

if want extract; then
  x="$tmp/x.zip"
  [ -f "$tmp/q.zip" ] && mv "$tmp/q.zip" "$x" || (cd "$corpus" && "$qvtool" add "$x" many --method deflate --level "$level" >/dev/null)
  rm -f "$tmp/7.zip" "$tmp/qb.zip" "$tmp/7b.zip"
  : > "$tmp/times"
  for ((r = 0; r < rounds; r++)); do
    for tool in quova bsdtar 7z unzip $(bpeer base); do
      rm -rf "$tmp/out" && mkdir "$tmp/out"
      case $tool in
        quova) t x.quova "$tmp/out" "$qvtool" extract "$x" . ;;
        bsdtar) t x.bsdtar "$tmp/out" bsdtar -xf "$x" ;;
        7z) t x.7z "$tmp/out" 7z x -y -bso0 -bsp0 "$x" ;;
        unzip) t x.unzip "$tmp/out" unzip -qq -o "$x" ;;
        base) b x.base "$tmp/out" extract "$x" . ;;
      esac
      if [ "$r" = 0 ] && [ "$tool" = quova ]; then mv "$tmp/out" "$tmp/ours"; fi
      if [ "$r" = 0 ] && [ "$tool" = 7z ]; then
        diff -r "$tmp/ours" "$tmp/out" >/dev/null || { echo "extraction differs from 7z's" >&2; exit 1; }
        echo "extraction equals 7z's byte for byte"
        rm -rf "$tmp/ours"
      fi
    done
  done
  rm -rf "$tmp/out"
  ratios extract x.quova x.bsdtar x.7z x.unzip $(bpeer x.base)
fi

if want window; then
  wb="$build/bin/qv_window_bench"
  [ -x "$wb" ] || { echo "no qv_window_bench in $build/bin" >&2; exit 1; }
  qv_bench_many_members "$tmp/many.zip" 100000
  : > "$tmp/times"
  for ((r = 0; r < rounds; r++)); do
    t w.list "$tmp" "$qvtool" list "$tmp/many.zip"
    out=$(cd "$tmp" && taskset -c "$cpus" "$wb" "$tmp/many.zip" --load-only 2>/dev/null) || { echo "qv_window_bench failed" >&2; exit 1; }
    bare=$(sed -n 's/^document load without a window: \([0-9.]*\) ms$/\1/p' <<<"$out")
    empty=$(sed -n 's/^empty window start-up: \([0-9.]*\) ms$/\1/p' <<<"$out")
    painted=$(sed -n 's/^painted root rows: \([0-9.]*\) ms.*/\1/p' <<<"$out")
    echo "w.load ${bare%.*}" >> "$tmp/times"
    echo "w.painted $(awk -v p="$painted" -v e="$empty" 'BEGIN{printf "%d", p - e}')" >> "$tmp/times"
  done
  ratios window w.load w.list
  ratios window w.painted w.list
fi
echo "load after: $(uptime | sed 's/.*load/load/')"
