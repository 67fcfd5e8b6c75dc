#!/bin/sh
# Runs the update check benchmark (build it first: ninja -C BUILD qv_update_check_bench).
set -e
BUILD=${1:-build/asan}
exec taskset -c 0-7 "$BUILD/bin/qv_update_check_bench"
