#!/bin/bash
# Script command round trip: the median of 200 `quova --script recent-documents` calls answered by a
# running instance (target: at most 50 ms), printed beside the start-up of a headless instance (the
# same command with no instance running: time to its answer, and to its exit). The one-shot commands
# beside qvtool are in run-oneshot-bench.sh.
# Usage: bench/script/run-bench.sh [BUILD]   (default build/release, else build/asan)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
[ -d "$build" ] || build=$root/build/asan
quova=$(qv_bench_program "$build" quova)
[ -x "$quova" ] || { echo "no quova in $build" >&2; exit 1; }
qv_bench_scratch scratch
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/run TMPDIR=$scratch/tmp
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Quova" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Past the first run: no first-use page or welcome window holds the instance, and nothing is sent.
printf '[General]\nfirstUseAskMeNextTime=false\nprefsShowWelcomeOnStart=false\nAnalyticsDoNotSend=true\n' \
  > "$XDG_CONFIG_HOME/Quova/Quova.ini"
echo "quova: $quova"
taskset -c 0-7 python3 - "$quova" <<'PY'
import os, statistics, subprocess, sys, time
quova = sys.argv[1]

def headless():
    t0 = time.perf_counter()
    p = subprocess.Popen([quova, "--script", "recent-documents"], stdout=subprocess.PIPE)
    p.stdout.read()
    t1 = time.perf_counter()
    p.wait()
    t2 = time.perf_counter()
    assert p.returncode == 0
    return (t1 - t0) * 1000, (t2 - t0) * 1000

answers, exits = zip(*[headless() for _ in range(5)])
instance = subprocess.Popen([quova], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    sock = os.path.join(os.environ["XDG_RUNTIME_DIR"], "quova", "quova.sock")
    deadline = time.time() + 30
    while not os.path.exists(sock) and time.time() < deadline:
        time.sleep(0.05)
    time.sleep(0.5)
    trips = []
    for _ in range(200):
        t0 = time.perf_counter()
        out = subprocess.run([quova, "--script", "recent-documents"], capture_output=True)
        trips.append((time.perf_counter() - t0) * 1000)
        assert out.returncode == 0, out
finally:
    subprocess.run([quova, "--script", "quit"], capture_output=True)
    instance.wait(timeout=30)
median = statistics.median(trips)
print(f"round trip to a running instance: median {median:.1f} ms of 200 (p90 {sorted(trips)[179]:.1f} ms), target <= 50 ms: {'met' if median <= 50 else 'NOT met'}")
print(f"headless instance: answer after {statistics.median(answers):.1f} ms, exit after {statistics.median(exits):.1f} ms (median of 5)")
print(f"ratio round trip / headless answer: {median / statistics.median(answers):.2f}")
PY
