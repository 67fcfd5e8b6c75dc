#!/usr/bin/env bash
# Installs what building and running Quova need (not the test and benchmark kit: ./test.sh installs
# that), builds the program in the optimised tree (build/release) and starts it with the given files,
# from the caller's folder so that relative paths work:  ./run.sh [FILE...]
# When Quova is already running, the files open in the running instance. It builds with clang, as CI does.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
bash "$root/scripts/install-deps.sh" --run
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF >/dev/null
ninja -C "$root/build/release" quova
exec "$root/build/release/bin/quova" "$@"
