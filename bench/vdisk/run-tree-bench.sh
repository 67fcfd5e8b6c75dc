#!/usr/bin/env bash
# Whole-disk extraction beside 7z, in one run on 8 cores: qvtool extract against 7z x of the same image,
# both writing to a tmpfs folder (target: at least as fast as 7z).
#   1. Debian's NTFS sample disk (forensics-samples-ntfs) as dynamic VHD and monolithicSparse VMDK;
#   2. the same two forms of a larger disk made here: the shared benchmark corpus (many/, over 10,000
#      files in nested folders, and big.bin) copied onto an NTFS partition through an ntfs-3g mount
#      (needs FUSE), so that the times are long enough to compare.
# Each tree is compared with 7z's (diff -r) after the timed runs, which alternate between the two
# (best of QV_BENCH_RUNS, default 5).
# Usage: bench/vdisk/run-tree-bench.sh BUILD_DIR (a Release build with qvtool)
set -euo pipefail
here=$(dirname "$0")
source "$here/../common.sh"
build=${1:?usage: run-tree-bench.sh BUILD_DIR}
tool=$(qv_bench_program "$build" qvtool)
[ -x "$tool" ] || { echo "no qvtool in $build"; exit 1; }
command -v 7z >/dev/null || { echo "7z is missing"; exit 1; }
qv_bench_scratch work
corpus=${QV_BENCH_CORPUS:-$work/corpus}
qv_bench_corpus "$corpus"
tmpfs=${QV_BENCH_TMPFS:-/dev/shm}
out=$(mktemp -d "$tmpfs/qvvdtree.XXXXXX")
trap 'mountpoint -q "$work/mnt" && umount "$work/mnt"; rm -rf "$out" "$work"' EXIT

images=()
convert() {  # convert RAW NAME: the dynamic VHD and monolithicSparse VMDK of a raw disk
  qemu-img convert -f raw -O vpc -o subformat=dynamic,force_size=on "$1" "$work/$2.vhd"
  qemu-img convert -f raw -O vmdk -o subformat=monolithicSparse "$1" "$work/$2.vmdk"
  images+=("$2.vhd" "$2.vmdk")
}

sample=/usr/share/forensics-samples/fs.ntfs.xz
if [ -f "$sample" ]; then
  xz -dc "$sample" > "$work/sample.raw"
  convert "$work/sample.raw" sample
  rm "$work/sample.raw"
else
  echo "forensics-samples-ntfs is not installed: the sample disk is left out"
fi

# The larger disk: the corpus and a fifth more room.
need=$(du -sm "$corpus/many" "$corpus/big.bin" | awk '{s += $1} END {print int(s * 1.2) + 64}')
part=$work/part.img
truncate -s "${need}M" "$part"
mkntfs -F -Q -p 2048 "$part" >/dev/null 2>&1
mkdir -p "$work/mnt"
if ntfs-3g "$part" "$work/mnt" 2>/dev/null; then
  cp -r "$corpus/many" "$work/mnt/many"
  cp "$corpus/big.bin" "$work/mnt/big.bin"
  umount "$work/mnt"
  python3 "$here/wrap-disk.py" "$part" "$work/corpus.raw"
  rm "$part"
  convert "$work/corpus.raw" corpus
  rm "$work/corpus.raw"
else
  echo "no FUSE here (ntfs-3g cannot mount): the corpus disk is left out"
fi
[ ${#images[@]} -gt 0 ] || exit 1

# once LABEL CMDLINE...: the wall time of one run into a fresh $out/LABEL.
once() {
  local label=$1
  shift
  rm -rf "${out:?}/$label"
  mkdir -p "$out/$label"
  local rc=0
  /usr/bin/time -f %e -o "$work/time" taskset -c 0-7 "$@" >/dev/null 2>&1 || rc=$?
  echo "$rc" >"$work/rc-$label"
  tail -1 "$work/time"
}
# lower A B: the smaller of two times ("" counts as none).
lower() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc)" = 1 ]; then echo "$2"; else echo "$1"; fi; }
runs=${QV_BENCH_RUNS:-5}

printf "%-14s %7s %9s %9s %7s  %s\n" image files qvtool "7z x" ratio tree
for img in "${images[@]}"; do
  # Interleaved, best of $runs each: the machine's load changes from one run to the next.
  ours="" peer=""
  for _ in $(seq "$runs"); do
    ours=$(lower "$ours" "$(once ours "$tool" extract "$work/$img" "$out/ours")")
    peer=$(lower "$peer" "$(once peer 7z x -y "-o$out/peer" "$work/$img")")
  done
  # 7z also writes alternate streams as NAME:STREAM and the volume's $-files under [SYSTEM], which
  # we leave out by design.
  find "$out/peer" -name '*:*' -delete
  rm -rf "$out/peer/[SYSTEM]"
  same=same
  diff -r -q "$out/ours" "$out/peer" >"$work/diff" 2>&1 || same="differs ($(wc -l <"$work/diff") lines, e.g. $(head -1 "$work/diff"))"
  # 7z reports data errors of its own (on the sample disk one video it cannot read whole).
  [ "$(cat "$work/rc-peer")" = 0 ] || same="$same; 7z exit $(cat "$work/rc-peer")"
  [ "$(cat "$work/rc-ours")" = 0 ] || same="$same; qvtool exit $(cat "$work/rc-ours")"
  # A disk too small to time (0.00 s) has no ratio.
  ratio=-
  [ "$(echo "$peer > 0" | bc)" = 1 ] && ratio=$(printf %.2f "$(echo "$ours / $peer" | bc -l)")
  printf "%-14s %7s %9s %9s %7s  %s\n" "$img" "$(find "$out/ours" -type f | wc -l)" "$ours" "$peer" "$ratio" "$same"
done
