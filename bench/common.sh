# Sourced by the benchmark scripts (source "$(dirname "$0")/../common.sh"): finding a built benchmark
# program, a scratch folder removed when the script exits, the shared corpus, mixed test data, an archive
# of many small members, and best-of-three timing.

QV_BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# qv_bench_program BUILD NAME: the path of the program NAME in a build folder (bin/, else wherever the
# build put it).
qv_bench_program() {
  local p="$1/bin/$2"
  [ -x "$p" ] || p=$(find "$1" -name "$2" -type f | head -1)
  echo "$p"
}

# qv_bench_scratch VAR: a fresh temporary folder, its path in the variable VAR; removed on exit.
qv_bench_scratch() {
  local d
  d=$(mktemp -d)
  printf -v "$1" %s "$d"
  # shellcheck disable=SC2064  # the path is fixed now
  trap "rm -rf '$d'" EXIT
}

# qv_bench_corpus DIR: makes the shared benchmark corpus in DIR unless it is there already (a finished
# corpus is taken as it is, also from a checkout that has no shared/ folder beside it).
qv_bench_corpus() {
  [ -f "$1/.done" ] && return 0
  bash "$QV_BENCH_DIR/../../shared/bench/make-corpus.sh" "$1" >/dev/null
}

# qv_bench_mixed FILE MIB: MIB MiB of mixed text and incompressible data, as real members are, in FILE.
qv_bench_mixed() {
  python3 - "$1" "$2" <<'PY'
import os, sys, random
random.seed(1)
words = [bytes(random.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(random.randint(2, 9))) for _ in range(5000)]
with open(sys.argv[1], "wb") as f:
    left = int(sys.argv[2]) << 20
    while left > 0:
        chunk = b" ".join(random.choice(words) for _ in range(20000)) + b"\n" if random.random() < 0.8 else os.urandom(131072)
        chunk = chunk[:left]; f.write(chunk); left -= len(chunk)
PY
}

# qv_bench_many_members FILE COUNT: a stored Zip archive of COUNT small members in 1,000 folders.
qv_bench_many_members() {
  python3 - "$1" "$2" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    for i in range(int(sys.argv[2])):
        z.writestr("folder%03d/member%06d.txt" % (i % 1000, i), b"x" * (i % 7))
PY
}

# qv_best CMDLINE...: the best wall-clock seconds of $qv_runs (default three) runs of the command line
# (run through eval, after $pin when that is set), its output dropped.
qv_best() {
  local b=""
  for _ in $(seq "${qv_runs:-3}"); do
    local s e t
    s=$(date +%s.%N); eval "${pin:-} $*" >/dev/null 2>&1; e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}

# qv_ratio A B: A / B to two decimals.
qv_ratio() { echo "scale=2; $1 / $2" | bc; }
