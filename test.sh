#!/usr/bin/env bash
# Sets up, builds and runs every test from a clean checkout:
#   1. installs the Debian packages the build and tests need;
#   2. the test build (AddressSanitizer + UndefinedBehaviorSanitizer): every test;
#   3. the ThreadSanitizer build: the threaded tests;
#   4. the libFuzzer build: every fuzz target for a few seconds on its committed corpus;
#   5. the GCC build of the program and qvtool (Release, no tests), so that a GCC break cannot land;
#   6. the end-to-end cases: the optimised program on desktops of its own (e2e/run-e2e.sh).
# The test stages build with clang, the compiler run.sh ships with. The compiler is named on the command
# line, so a build folder first configured with another compiler is configured again with the one named.
# The tests run beside a desktop whose application claims every MIME type and is the default for each
# (scripts/claiming-desktop.sh), as on a machine with another archive manager: they see only the
# desktop they set up themselves, and none of them starts that application.
# Environment: QV_JOBS (parallel jobs), QV_FUZZ_SECONDS (per target, default 5), QV_SKIP_TSAN=1,
# QV_SKIP_FUZZ=1, QV_SKIP_GCC=1, QV_SKIP_E2E=1.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
jobs=${QV_JOBS:-$(nproc)}
fuzz_seconds=${QV_FUZZ_SECONDS:-5}
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
started=$SECONDS
# Each stage line says how long the stage before it took: its wall time and the CPU time (user+sys) of
# the programs it ran, which holds on a shared machine where the wall time does not.
stage_name="" stage_wall=$SECONDS stage_cpu=0
stage() {
  # The user and system time of the shell's waited-for children, in clock ticks (fields 16 and 17).
  local fields cpu
  read -ra fields < /proc/$$/stat
  cpu=$(( (fields[15] + fields[16]) / $(getconf CLK_TCK) ))
  [ -n "$stage_name" ] && echo "-- $stage_name: $(( SECONDS - stage_wall )) s, CPU $(( cpu - stage_cpu )) s"
  stage_name=$* stage_wall=$SECONDS stage_cpu=$cpu
  echo "== $* ($(( (SECONDS - started) / 60 )) min $(( (SECONDS - started) % 60 )) s in)"
}

stage "packages"
bash scripts/install-deps.sh

desktop=$root/build/claiming-desktop
rm -rf "$desktop"
while IFS= read -r line; do export "${line?}"; done < <(bash scripts/claiming-desktop.sh "$desktop")

status=0
stage "test build (address,undefined)"
cmake -S . -B build/asan -G Ninja "${clang[@]}" -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=address,undefined >/dev/null
ninja -C build/asan -j"$jobs"
stage "tests (address,undefined)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan -j"$jobs" --output-on-failure --timeout 900 || status=1

if [ "${QV_SKIP_TSAN:-0}" != 1 ]; then
  stage "threaded test build (thread)"
  cmake -S . -B build/tsan -G Ninja "${clang[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=thread >/dev/null
  ninja -C build/tsan -j"$jobs" qv_threaded_tests
  stage "threaded tests (thread)"
  # The instance cases that start the program as a second process are left out: clang 14's sanitizer
  # stops on a failed check of its own in the clone Qt starts a process with once other threads ran.
  # ignore_noninstrumented_modules: the copies and allocations Qt's own code makes (the threads of its
  # image scaling, its shared strings) are ordered by Qt's futex-based locks, which the sanitizer cannot
  # see; a race of ours through a Qt value type is missed with them.
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions="$root/scripts/tsan.supp" \
    ctest --test-dir build/tsan -L threaded -E '^InstanceProcesses\.' -j"$jobs" --output-on-failure --timeout 900 \
      --no-tests=ignore || status=1
fi

if [ -e "$desktop/launched" ]; then
  echo "a test started the desktop's own application:"; cat "$desktop/launched"; status=1
fi

if [ "${QV_SKIP_FUZZ:-0}" != 1 ]; then
  stage "fuzz build"
  cmake -S . -B build/fuzz -G Ninja "${clang[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQV_FUZZ=ON -DQV_BUILD_TESTS=OFF >/dev/null
  ninja -C build/fuzz -j"$jobs" qv_fuzzers
  stage "fuzz targets (${fuzz_seconds}s each)"
  # A few targets at a time: each runs for its seconds on one core, within its memory limit.
  fuzz_one() {
    local f=$1 name work
    name=$(basename "$f")
    work=$(mktemp -d)
    [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
    if (cd "$work" && "$root/$f" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 \
          -artifact_prefix="$root/build/fuzz/crash-$name-" . >"$root/build/fuzz/$name.log" 2>&1); then
      echo "pass $name"
    else
      echo "fail $name"
    fi
    rm -rf "$work"
  }
  export -f fuzz_one
  export root fuzz_seconds
  fuzz_parallel=$(( jobs < 4 ? jobs : 4 ))
  results=$(for f in build/fuzz/fuzz/*; do [ -f "$f" ] && [ -x "$f" ] && echo "$f"; done |
            xargs -r -P"$fuzz_parallel" -I{} bash -c 'fuzz_one "$1"' _ {})
  fuzz_pass=$(grep -c '^pass ' <<<"$results" || true)
  fuzz_fail=$(grep -c '^fail ' <<<"$results" || true)
  for name in $(sed -n 's/^fail //p' <<<"$results"); do
    echo "fuzz target $name failed:"; tail -40 "build/fuzz/$name.log"
  done
  [ "$fuzz_fail" = 0 ] || status=1
  echo "fuzz: $fuzz_pass passed, $fuzz_fail failed"
fi

if [ "${QV_SKIP_GCC:-0}" != 1 ]; then
  stage "GCC build (the program and qvtool)"
  cmake -S . -B build/gcc-release -G Ninja -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF >/dev/null
  ninja -C build/gcc-release -j"$jobs" quova qvtool || status=1
fi

if [ "${QV_SKIP_E2E:-0}" != 1 ]; then
  stage "end-to-end cases (the program under Xvfb)"
  # The end-to-end cases make desktops of their own, not beside the claiming one.
  env -u XDG_DATA_DIRS -u XDG_CONFIG_DIRS QV_JOBS="$jobs" bash e2e/run-e2e.sh || status=1
fi

stage "done"
exit $status
