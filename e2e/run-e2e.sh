#!/usr/bin/env bash
# Builds the optimised program in build/release (the tree run.sh uses) with the end-to-end cases
# registered, and runs them: each case on a desktop of its own, a few at a time. A failing case leaves
# its screenshot, widget tree and logs in build/release/e2e-failed/NAME.
#   e2e/run-e2e.sh [CTEST-OPTION...]        e.g. e2e/run-e2e.sh -R sign_in
# Environment: QV_JOBS (cores to use, default all, at most 8).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${QV_JOBS:-$(nproc)}
(( jobs > 8 )) && jobs=8
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_E2E=ON >/dev/null
ninja -C "$root/build/release" -j"$jobs" quova
rm -rf "$root/build/release/e2e-failed"
ctest --test-dir "$root/build/release" -L e2e -j"$jobs" --output-on-failure "$@"
