#!/usr/bin/env bash
# Changing a large archive beside zip: deleting one member from, and adding one file to, an archive of
# 10,000 members (no member recompressed), each timed against zip on an identical copy in the same
# run; prints the seconds of both and our time as a ratio of zip's (the target is at most 2).
# Before timing, one run of each is checked: unzip -t passes, the member count is right and every
# kept member's stored bytes match the original's by SHA-1.
#   bench/zipchange/run-bench.sh [path/to/qvtool]   (default: build/h2-release/bin/qvtool)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
here=$(cd "$(dirname "$0")/../.." && pwd)
qvtool=$(realpath "${1:-$here/build/h2-release/bin/qvtool}")
members=${MEMBERS:-10000}
[ -x "$qvtool" ] || { echo "no qvtool at $qvtool" >&2; exit 2; }
qv_bench_scratch work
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
# The new file sits in a folder of its own and is stored as extra/new.txt.
mkdir extra && echo "one extra file" > extra/new.txt
victim=$(python3 -c "import zipfile;n=[x for x in zipfile.ZipFile('base.zip').namelist() if not x.endswith('/')];print(n[len(n)//2])")

# One line per member: name, SHA-1 of its stored (compressed) bytes, CRC-32, method.
cat > stored.py <<'PY'
import hashlib, sys, zipfile
path = sys.argv[1]
with zipfile.ZipFile(path) as z, open(path, "rb") as f:
    for i in z.infolist():
        f.seek(i.header_offset)
        h = f.read(30)
        n, m = int.from_bytes(h[26:28], "little"), int.from_bytes(h[28:30], "little")
        f.seek(i.header_offset + 30 + n + m)
        print(i.filename, hashlib.sha1(f.read(i.compress_size)).hexdigest(), i.CRC, i.compress_type)
PY
python3 stored.py base.zip | sort > base.sums
check() {  # label, the member whose line is gone (delete) or added (add)
  unzip -tq a.zip >/dev/null || { echo "$1: unzip -t failed" >&2; exit 1; }
  python3 stored.py a.zip | sort > a.sums
  if [ "$1" = delete ]; then
    grep -v "^$2 " base.sums > want.sums
    cmp -s want.sums a.sums || { echo "delete: the kept members differ from the original" >&2; exit 1; }
  else
    grep -v "^$2 " a.sums > kept.sums
    cmp -s base.sums kept.sums || { echo "add: the kept members differ from the original" >&2; exit 1; }
    [ "$(grep -c "^$2 " a.sums)" -eq 1 ] || { echo "add: $2 is not in the archive once" >&2; exit 1; }
  fi
}
cp base.zip a.zip
"$qvtool" delete a.zip "$victim" >/dev/null
check delete "$victim"
cp base.zip a.zip
"$qvtool" add a.zip extra/new.txt --method deflate --level 6 >/dev/null
check add extra/new.txt
echo "checked: unzip -t, and every kept member's stored bytes by SHA-1, after one delete and one add"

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
