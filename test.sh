#!/usr/bin/env bash
# Sets up, builds and runs every test from a clean checkout:
#   1. installs the Debian packages the build and tests need;
#   2. the test build (AddressSanitizer + UndefinedBehaviorSanitizer): every test;
#   3. the ThreadSanitizer build: the threaded tests;
#   4. the libFuzzer build: every fuzz target for a few seconds on its committed corpus;
#   5. the end-to-end cases: the optimised program on desktops of its own (e2e/run-e2e.sh).
# Every stage builds with clang, the compiler run.sh ships with. The compiler is named on the command
# line, so a build folder first configured with another compiler is configured again with clang.
# Environment: QV_JOBS (parallel jobs), QV_FUZZ_SECONDS (per target, default 5), QV_SKIP_TSAN=1, QV_SKIP_FUZZ=1,
# QV_SKIP_E2E=1.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
jobs=${QV_JOBS:-$(nproc)}
fuzz_seconds=${QV_FUZZ_SECONDS:-5}
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)

bash scripts/install-deps.sh

status=0
echo "== test build (address,undefined)"
cmake -S . -B build/asan -G Ninja "${clang[@]}" -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=address,undefined >/dev/null
ninja -C build/asan -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan -j"$jobs" --output-on-failure --timeout 900 || status=1

if [ "${QV_SKIP_TSAN:-0}" != 1 ]; then
  echo "== threaded tests (thread)"
  cmake -S . -B build/tsan -G Ninja "${clang[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=thread >/dev/null
  ninja -C build/tsan -j"$jobs" qv_threaded_tests
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions="$root/scripts/tsan.supp" \
    ctest --test-dir build/tsan -L threaded -j"$jobs" --output-on-failure --timeout 900 --no-tests=ignore || status=1
fi

if [ "${QV_SKIP_FUZZ:-0}" != 1 ]; then
  echo "== fuzz targets (${fuzz_seconds}s each)"
  cmake -S . -B build/fuzz -G Ninja "${clang[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQV_FUZZ=ON -DQV_BUILD_TESTS=OFF >/dev/null
  ninja -C build/fuzz -j"$jobs" qv_fuzzers
  fuzz_pass=0 fuzz_fail=0
  for f in build/fuzz/fuzz/*; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    name=$(basename "$f")
    work=$(mktemp -d)
    [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
    if (cd "$work" && "$root/$f" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 \
          -artifact_prefix="$root/build/fuzz/crash-$name-" . >"$root/build/fuzz/$name.log" 2>&1); then
      fuzz_pass=$((fuzz_pass + 1))
    else
      fuzz_fail=$((fuzz_fail + 1)); status=1
      echo "fuzz target $name failed:"; tail -40 "build/fuzz/$name.log"
    fi
    rm -rf "$work"
  done
  echo "fuzz: $fuzz_pass passed, $fuzz_fail failed"
fi

if [ "${QV_SKIP_E2E:-0}" != 1 ]; then
  echo "== end-to-end cases (the program under Xvfb)"
  QV_JOBS=$jobs bash e2e/run-e2e.sh || status=1
fi

exit $status
