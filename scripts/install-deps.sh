#!/usr/bin/env bash
# Installs the Debian packages Quova needs.
#   scripts/install-deps.sh         everything: building, running, the tests, the fuzz targets and the
#                                   benchmarks (the peers, the JDK, the sample packages ...)
#   scripts/install-deps.sh --run   only what building and running the program need (run.sh)
# A component appends its own lists: scripts/deps.d/run/NAME.txt for what building or running needs,
# scripts/deps.d/NAME.txt for its tests and benchmarks (one package a line, "#" starts a comment).
# Idempotent: packages already present are skipped, and apt runs only when something is missing.
set -euo pipefail

mode=all
case "${1:-}" in
  "") ;;
  --run) mode=run ;;
  *) echo "usage: $0 [--run]" >&2; exit 2 ;;
esac

run_packages=(
  # toolchain: clang builds everything (GCC must too)
  build-essential g++ clang cmake ninja-build pkg-config
  # libraries the engine calls
  liblzma-dev libzstd-dev libbz2-dev zlib1g-dev libwavpack-dev libarchive-dev
  # the outside 7z reader module
  p7zip-full
)
test_packages=(
  # libclang-rt-14-dev holds clang's sanitizer and libFuzzer runtimes, llvm the llvm-symbolizer they
  # print stack traces with
  libclang-rt-14-dev llvm git
  # lld links the test programs (the build uses it wherever it is installed)
  lld
  libgtest-dev libgmock-dev libbenchmark-dev
  # peers the tests make fixtures with and compare against
  python3 zip unzip 7zip libarchive-tools xz-utils bzip2 lbzip2 pbzip2 zstd gzip pigz
  ncompress wavpack lhasa qemu-utils libdeflate-tools tar
)

packages=("${run_packages[@]}")
lists=("$(dirname "$0")"/deps.d/run/*.txt)
if [ "$mode" = all ]; then
  packages+=("${test_packages[@]}")
  lists+=("$(dirname "$0")"/deps.d/*.txt)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
for f in "${lists[@]}"; do
  [ -e "$f" ] || continue
  while read -r p; do
    p=${p%%#*}; p=$(echo "$p" | xargs)
    [ -n "$p" ] || continue
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done < "$f"
done

if [ ${#missing[@]} -gt 0 ]; then
  # one name once, in the order first met
  declare -A seen=()
  unique=()
  for p in "${missing[@]}"; do
    [ -n "${seen[$p]:-}" ] && continue
    seen[$p]=1
    unique+=("$p")
  done
  echo "installing: ${unique[*]}"
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${unique[@]}"
fi
