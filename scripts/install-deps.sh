#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: packages already present are skipped, and apt runs only when something is missing.
set -euo pipefail

packages=(
  # toolchain: clang builds everything (GCC must too); libclang-rt-14-dev holds clang's sanitizer and
  # libFuzzer runtimes, llvm the llvm-symbolizer they print stack traces with
  build-essential g++ clang libclang-rt-14-dev llvm cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the engine calls
  liblzma-dev libzstd-dev libbz2-dev zlib1g-dev libwavpack-dev libarchive-dev
  # the outside 7z reader module
  p7zip-full
  # peers the tests make fixtures with and compare against
  python3 zip unzip 7zip libarchive-tools xz-utils bzip2 lbzip2 pbzip2 zstd gzip pigz
  ncompress wavpack lhasa qemu-utils libdeflate-tools tar
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Extra groups: a component may append its own list file here (one package a line).
for f in "$(dirname "$0")"/deps.d/*.txt; do
  [ -e "$f" ] || continue
  while read -r p; do
    p=${p%%#*}; p=$(echo "$p" | xargs)
    [ -n "$p" ] || continue
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done < "$f"
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
