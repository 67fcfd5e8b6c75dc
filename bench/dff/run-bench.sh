#!/bin/bash
# The duplicate scan beside fdupes and rdfind, in the same run, on eight copies of the corpus's many/:
# in one copy the last byte of every tenth file differs, in another every seventh file is one byte
# shorter. Prints each tool's best of three (warm cache, pinned to 8 cores), the ratio to the faster
# peer, each tool's peak resident memory (/usr/bin/time -v), and whether the groups agree (the peers'
# groups without hidden files, bundle contents and empty files), and the task manager's worst main-thread
# stall while it runs a task of the tree. Usage: bench/dff/run-bench.sh BUILD-FOLDER [CORPUS-FOLDER]   (a Release build)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:?build folder}
prog=$(qv_bench_program "$build" qv_dff_bench)
qv_bench_scratch work
corpus=${2:-$work/corpus}
qv_bench_corpus "$corpus"
tree="$work/tree"
mkdir -p "$tree"
for i in 1 2 3 4 5 6 7 8; do cp -r "$corpus/many" "$tree/copy$i"; done
python3 - "$tree" <<'PY'
import os, sys
tree = sys.argv[1]
def files(d):
    out = []
    for root, _, names in os.walk(d):
        out += [os.path.join(root, n) for n in sorted(names)]
    return sorted(out)
for i, p in enumerate(files(os.path.join(tree, "copy2"))):
    if i % 10 == 0 and os.path.getsize(p) > 0:
        with open(p, "r+b") as f:
            f.seek(-1, 2); b = f.read(1); f.seek(-1, 2); f.write(bytes([b[0] ^ 1]))
for i, p in enumerate(files(os.path.join(tree, "copy3"))):
    if i % 7 == 0 and os.path.getsize(p) > 0:
        os.truncate(p, os.path.getsize(p) - 1)
PY
pin="taskset -c 0-7"
best() {  # best wall time of three runs of the command
  local b=999999
  for _ in 1 2 3; do
    local s e
    s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N)
    b=$(python3 -c "print(min($b, $e - $s))")
  done
  echo "$b"
}
export QT_QPA_PLATFORM=offscreen
$pin "$prog" "$tree" "$work/quova.groups" >/dev/null  # warms the cache
# Ours: the scan's own seconds (the program then also opens the results window).
q=999999
for _ in 1 2 3; do
  t=$($pin "$prog" "$tree" "$work/quova.groups" 2>/dev/null | sed -n 's/^quova: \([0-9.]*\) s.*/\1/p')
  q=$(python3 -c "print(min($q, $t))")
done
f=$(best $pin fdupes -r -n "$tree")
r=$(best $pin rdfind -dryrun true -outputname "$work/rdfind.txt" "$tree")
# Peak resident memory of each, one more run apiece: ours covers the scan and the results window.
rss() {  # the maximum resident set of the command, in MiB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): \([0-9]*\)/\1/p' | tail -1 | awk '{print int($1 / 1024)}'
}
qm=$(rss $pin "$prog" "$tree" "$work/quova.groups")
fm=$(rss $pin fdupes -r -n "$tree")
rm_=$(rss $pin rdfind -dryrun true -outputname "$work/rdfind.txt" "$tree")
echo "peak RSS: quova $qm MiB (target 256), fdupes $fm MiB, rdfind $rm_ MiB"
$pin "$prog" --manager "$tree" 2>/dev/null | sed 's/$/ (target 50 ms)/'
QT_QPA_PLATFORM=offscreen $pin "$prog" "$tree" "$work/quova.groups"
fdupes -r -n "$tree" > "$work/fdupes.txt" 2>/dev/null
python3 - "$work" "$q" "$f" "$r" <<'PY'
import sys, os
work, q, f, r = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
def keep(p):
    parts = p.split("/")
    return not os.path.basename(p).startswith(".") and not any(c.lower().endswith(".app") and len(c) > 4 for c in parts) and os.path.getsize(p) > 0
groups, cur = [], []
for line in open(os.path.join(work, "fdupes.txt")):
    line = line.rstrip("\n")
    if not line:
        if cur: groups.append(cur)
        cur = []
    else:
        cur.append(line)
if cur: groups.append(cur)
peer = set()
for g in groups:
    g = sorted(p for p in g if keep(p))
    if len(g) >= 2: peer.add(tuple(g))
ours = set(tuple(sorted(l.rstrip("\n").split("\t"))) for l in open(os.path.join(work, "quova.groups")) if l.strip())
faster = min(f, r)
print(f"quova {q:.3f} s, fdupes {f:.3f} s, rdfind {r:.3f} s: {q / faster:.2f} x the faster peer")
print(f"groups: quova {len(ours)}, fdupes {len(peer)}, {'the same' if ours == peer else 'DIFFERENT'}")
PY
