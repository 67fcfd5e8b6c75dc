#!/usr/bin/env bash
# Changing a large archive beside zip: deleting one member from, and adding one file to, an archive of
# 10,000 members (no member recompressed), each timed against zip on an identical copy in the same
# run; prints the seconds of both and our time as a ratio of zip's (the target is at most 2).
#   bench/zipchange/run-bench.sh [path/to/qvtool]   (default: build/h2-release/bin/qvtool)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
qvtool=$(realpath "${1:-$here/build/h2-release/bin/qvtool}")
members=${MEMBERS:-10000}
[ -x "$qvtool" ] || { echo "no qvtool at $qvtool" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - "$members" <<'PY'
import os, random, sys
random.seed(1)
n = int(sys.argv[1])
for i in range(n):
    d = "tree/d%03d" % (i % 100)
    os.makedirs(d, exist_ok=True)
    with open("%s/f%05d.txt" % (d, i), "w") as f:
        f.write(("line %d of file %d\n" % (random.randrange(1000), i)) * random.randrange(1, 200))
PY
zip -qr base.zip tree
# The new file sits in a folder of its own: qvtool's add walks the file's folder for the name.
mkdir extra && echo "one extra file" > extra/new.txt
victim=$(python3 -c "import zipfile;n=[x for x in zipfile.ZipFile('base.zip').namelist() if not x.endswith('/')];print(n[len(n)//2])")

now() { date +%s.%N; }
run() {  # label, then the command; prints seconds
  local t0 t1
  t0=$(now)
  "$@" >/dev/null || { echo "failed: $*" >&2; exit 1; }
  t1=$(now)
  python3 -c "print('%.3f' % ($t1 - $t0))"
}
ratio() { python3 -c "print('%.2f' % ($1 / max($2, 1e-6)))"; }

best() {  # best of three runs of a prepared copy: label, copy-maker, command...
  local b=999
  for _ in 1 2 3; do
    cp base.zip a.zip
    s=$(run "$@") || exit 1
    b=$(python3 -c "print(min($b, $s))")
  done
  echo "$b"
}

ours=$(best "$qvtool" delete a.zip "$victim")
peer=$(best zip -qd a.zip "$victim")
echo "delete one of $members members: qvtool ${ours}s, zip ${peer}s, ratio $(ratio "$ours" "$peer") (target <= 2)"

ours=$(best "$qvtool" add a.zip extra/new.txt --method deflate --level 6)
peer=$(best zip -q6 a.zip extra/new.txt)
echo "add one file to $members members: qvtool ${ours}s, zip ${peer}s, ratio $(ratio "$ours" "$peer") (target <= 2)"
