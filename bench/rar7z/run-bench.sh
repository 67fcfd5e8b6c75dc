#!/bin/bash
# 7z extraction: the engine's reader against "7z x" on the same archive (LZMA2, ~256 MiB of mixed
# text and binary data). Usage: bench/rar7z/run-bench.sh BUILD_DIR  (a Release build is best)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:?build folder}
bench=$(qv_bench_program "$build" qv_7z_bench)
qv_bench_scratch work
mkdir -p "$work/src"
python3 - "$work/src" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(5)
words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(3000)]
for i in range(32):
    with open(os.path.join(root, "text%02d.txt" % i), "wb") as f:
        f.write(b" ".join(rng.choice(words) for _ in range(900000)))
    with open(os.path.join(root, "bin%02d.dat" % i), "wb") as f:
        f.write(os.urandom(256 * 1024) * 8)
PY
(cd "$work/src" && 7z a -bd -m0=LZMA2 -mx=5 "$work/a.7z" . >/dev/null)
best() { local b=999999; for i in 1 2 3; do rm -rf "$work/out"; mkdir "$work/out"; local t; t=$("$@"); b=$(python3 -c "print(min($b,$t))"); done; echo "$b"; }
peer() { local s; s=$(date +%s.%N); (cd "$work/out" && 7z x -bd -y "$work/a.7z" >/dev/null); python3 -c "import time;print(time.time()-$s)"; }
ours() { "$bench" "$work/a.7z" "$work/out"; }
tp=$(best peer)
to=$(best ours)
echo "7z x:        ${tp}s"
echo "qv 7z reader: ${to}s"
python3 -c "print('ratio: %.2f (target <= 1.20)' % ($to/$tp))"
