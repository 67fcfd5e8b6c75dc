#!/bin/bash
# Times the read-only archive classes beside their peers on the same files (page cache warm, output
# to a scratch folder on the same file system) and prints our time / the peer's.
#   bench/readonly/run-bench.sh BUILD_DIR [MiB] [members]
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:?build folder}
mib=${2:-256}
members=${3:-50000}
bench=$(qv_bench_program "$build" qv_readonly_bench)
qv_bench_scratch work

qv_bench_mixed "$work/data" "$mib"

for fmt in gzip xz bzip2; do
  case $fmt in
    gzip) gzip -c "$work/data" > "$work/data.gz"; arc=$work/data.gz; peer="gzip -dc $arc > $work/peer.out" ;;
    xz) xz -T1 -c "$work/data" > "$work/data.xz"; arc=$work/data.xz; peer="xz -dc $arc > $work/peer.out" ;;
    bzip2) bzip2 -c "$work/data" > "$work/data.bz2"; arc=$work/data.bz2; peer="bzip2 -dc $arc > $work/peer.out" ;;
  esac
  p=$(qv_best "$peer")
  ours=$("$bench" "$fmt" "$arc" "$work/out" 3 | sed 's/.*extract \([0-9.]*\) s/\1/')
  cmp -s "$work/data" "$(ls -d "$work"/out/* | head -1)" || { echo "$fmt: extracted data differs"; exit 1; }
  printf '%-6s %4d MiB  ours %.3f s  peer %.3f s  ratio %.2f\n' "$fmt" "$mib" "$ours" "$p" "$(echo "$ours / $p" | bc -l)"
done

mkdir -p "$work/tree"
python3 - "$work/tree" "$members" <<'PY'
import os, sys
root, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    d = os.path.join(root, "d%03d" % (i % 500))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "f%06d.txt" % i), "wb") as f:
        f.write(b"x" * (i % 3000))
PY
tar -C "$work/tree" -cf "$work/many.tar" .
list=$("$bench" tar "$work/many.tar" "$work/out" 3 list | sed 's/.*load \([0-9.]*\) s.*/\1/')
printf 'tar    list %d members  ours %.3f s (target < 1 s)\n' "$members" "$list"
p=$(qv_best "rm -rf $work/peer && mkdir $work/peer && tar -C $work/peer -xf $work/many.tar")
read -r load ours < <("$bench" tar "$work/many.tar" "$work/out" 3 | sed 's/.*load \([0-9.]*\) s extract \([0-9.]*\) s/\1 \2/')
printf 'tar    extract %d members  ours %.3f s (%.3f s with the load)  GNU tar %.3f s  ratio %.2f (%.2f)\n' \
  "$members" "$ours" "$(echo "$load + $ours" | bc -l)" "$p" "$(echo "$ours / $p" | bc -l)" "$(echo "($load + $ours) / $p" | bc -l)"
