#!/usr/bin/env bash
# Disk-image reading beside qemu-img and ntfscat, in one run on 8 cores:
#   1. a 400 MiB disk (MBR, NTFS partition holding big.bin of the shared corpus) as VHD fixed and
#      dynamic and VMDK monolithicFlat, monolithicSparse and streamOptimized, read whole through the
#      layers in 1 MiB requests against qemu-img convert -O raw into a tmpfs folder (target 1.5 x);
#   2. big.bin extracted from the dynamic VHD against ntfscat of it from the raw partition image
#      (target 1.5 x). Peak memory of each of ours is printed (target below 64 MiB).
# Usage: bench/vdisk/run-bench.sh BUILD_DIR (a Release build)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:?usage: run-bench.sh BUILD_DIR}
prog=$(qv_bench_program "$build" qv_vdisk_bench)
[ -x "$prog" ] || { echo "no qv_vdisk_bench in $build"; exit 1; }
qv_bench_scratch work
corpus=${QV_BENCH_CORPUS:-$work/corpus}
qv_bench_corpus "$corpus"
tmpfs=${QV_BENCH_TMPFS:-/dev/shm}
out=$(mktemp -d "$tmpfs/qvvdisk.XXXXXX")
trap 'rm -rf "$out" "$work"' EXIT

part=$work/part.img
truncate -s 399M "$part"
mkntfs -F -Q -p 2048 "$part" >/dev/null 2>&1
ntfscp -f "$part" "$corpus/big.bin" big.bin >/dev/null
python3 "$(dirname "$0")/wrap-disk.py" "$part" "$work/disk.raw"
qemu-img convert -f raw -O vpc -o subformat=fixed,force_size=on "$work/disk.raw" "$work/fixed.vhd"
qemu-img convert -f raw -O vpc -o subformat=dynamic,force_size=on "$work/disk.raw" "$work/dynamic.vhd"
for f in monolithicFlat monolithicSparse streamOptimized; do
  mkdir -p "$work/$f"
  qemu-img convert -f raw -O vmdk -o subformat=$f "$work/disk.raw" "$work/$f/disk.vmdk"
done

best() {  # best of three wall times of a command, in seconds
  local b=999999 t
  for _ in 1 2 3; do
    /usr/bin/time -f %e -o "$work/time" "$@" >/dev/null 2>&1
    t=$(tail -1 "$work/time")
    b=$(echo "if ($t < $b) $t else $b" | bc -l)
  done
  echo "$b"
}
peak() { /usr/bin/time -f %M -o "$work/time" "$@" >/dev/null 2>&1; tail -1 "$work/time"; }

printf "%-18s %9s %9s %7s %9s\n" image ours qemu-img ratio peak-KiB
for img in fixed.vhd dynamic.vhd monolithicFlat/disk.vmdk monolithicSparse/disk.vmdk streamOptimized/disk.vmdk; do
  fmt=vpc; [[ $img == *.vmdk ]] && fmt=vmdk
  ours=$(best taskset -c 0-7 "$prog" read "$work/$img")
  peer=$(best taskset -c 0-7 qemu-img convert -f $fmt -O raw "$work/$img" "$out/peer.raw")
  rm -f "$out/peer.raw"
  printf "%-18s %9s %9s %7.2f %9s\n" "${img%%/*}" "$ours" "$peer" "$(echo "$ours / $peer" | bc -l)" \
    "$(peak taskset -c 0-7 "$prog" read "$work/$img")"
done
ours=$(best taskset -c 0-7 "$prog" extract "$work/dynamic.vhd" big.bin "$out/big.bin")
cmp -s "$out/big.bin" "$corpus/big.bin" || echo "extracted big.bin differs"
rm -f "$out/big.bin"
peer=$(best taskset -c 0-7 sh -c "ntfscat '$part' big.bin > '$out/big.bin'")
printf "%-18s %9s %9s %7.2f (ntfscat)\n" "extract big.bin" "$ours" "$peer" "$(echo "$ours / $peer" | bc -l)"
