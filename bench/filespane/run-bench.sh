#!/bin/bash
# Files pane benchmark: 100,000 files in one folder shown in the icons, list and columns views (until
# painted, then scrolled to the end) beside `ls -f | wc -l` and `find DIR -maxdepth 1 | wc -l` in the same
# run; the flat list of the corpus's many/ tree beside `find many -type f | wc -l`; and 500 PNG pictures
# in the icons view until every thumbnail is made; a paste of 2,000 files (1 GiB) beside `cp -r` of the
# same files, and a move of 10,000 files to the Trash (a scratch XDG_DATA_HOME). Pinned to 8 cores.
# Targets: each view shown within 1.5 s, the paste within 1.2 times cp -r, and no main-thread stall over
# 50 ms.
#   bash bench/filespane/run-bench.sh [BUILD_DIR] [FILES] [CORPUS_DIR]   (a Release build)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
files=${2:-100000}
corpus=${3:-${TMPDIR:-/tmp}/quova-corpus}
prog=$(qv_bench_program "$build" qv_filespane_bench)
[ -x "$prog" ] || { echo "no qv_filespane_bench in $build: build that target first" >&2; exit 1; }
qv_bench_scratch work
qv_bench_corpus "$corpus"
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"

python3 - "$work" "$files" <<'PY'
import os, struct, sys, zlib
work, files = sys.argv[1], int(sys.argv[2])
os.makedirs(work + "/folder")
for i in range(files):
    with open("%s/folder/file%06d.txt" % (work, i), "wb") as f:
        f.write(b"x" * (i % 7))
def png(path, w, h, rgb):
    raw = b"".join(b"\0" + bytes(rgb) * w for _ in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
os.makedirs(work + "/pictures")
for i in range(500):
    png("%s/pictures/picture%03d.png" % (work, i), 640, 480, ((i * 37) % 256, (i * 91) % 256, (i * 53) % 256))
PY

# best MS of three runs of a shell command
best() {
  local b="" s e t
  for _ in 1 2 3; do
    s=$(date +%s.%N); $pin bash -c "$1" >/dev/null; e=$(date +%s.%N)
    t=$(awk -v s="$s" -v e="$e" 'BEGIN{printf "%.1f", (e - s) * 1000}')
    if [ -z "$b" ] || awk "BEGIN{exit !($t < $b)}"; then b=$t; fi
  done
  echo "$b"
}
ls_ms=$(best "ls -f '$work/folder' | wc -l")
find_ms=$(best "find '$work/folder' -maxdepth 1 | wc -l")
# The files the flat list shows: none invisible, none below a folder named "_..." (the pane skips them).
flat_count=$(python3 - "$corpus/many" <<'COUNT'
import os, sys
n = 0
for top, dirs, files in os.walk(sys.argv[1]):
    dirs[:] = [d for d in dirs if not d.startswith((".", "_"))]
    n += sum(1 for f in files if not f.startswith(".") and not os.path.islink(os.path.join(top, f)))
print(n)
COUNT
)
findall_ms=$(best "find '$corpus/many' -type f | wc -l")

out=$($pin "$prog" --folder "$work/folder" "$files")
echo "$out"
echo "ls -f | wc -l: $ls_ms ms; find -maxdepth 1 | wc -l: $find_ms ms"
echo "$out" | sed -n 's/^\([a-z]*\) shown: \([0-9.]*\) ms, worst stall \([0-9]*\) ms; scroll to the end: [0-9.]* ms, worst stall \([0-9]*\) ms$/\1 \2 \3 \4/p' |
  while read -r view ms stall scroll; do
    awk -v v="$view" -v m="$ms" -v l="$ls_ms" -v f="$find_ms" -v s="$stall" -v c="$scroll" 'BEGIN {
      printf "%s: ratio to ls -f %.1f, to find %.1f; %s (1.5 s); stalls %s (50 ms)\n", v, m / l, m / f,
             m <= 1500 ? "within" : "OVER", (s <= 50 && c <= 50) ? "within" : "OVER" }'
  done

out=$($pin "$prog" --flat "$corpus/many" "$flat_count")
echo "$out"
ms=$(echo "$out" | sed -n 's/^flat shown: \([0-9.]*\) ms.*/\1/p')
awk -v m="$ms" -v l="$findall_ms" -v n="$flat_count" 'BEGIN {
  printf "flat list of %d files: ratio to find -type f | wc -l (%.1f ms) %.1f\n", n, l, m / l }'

$pin "$prog" --thumbnails "$work/pictures" 500

# Paste: 2,000 files of 512 KiB from the clipboard into an empty folder, beside cp -r of the same files.
# Each side starts after a sync and is timed without one (neither writes its files to the disk itself);
# the best of three rounds of each.
mkdir -p "$work/paste-src"
for i in $(seq -w 1 2000); do head -c 524288 /dev/urandom > "$work/paste-src/f$i.bin"; done
cp_ms="" paste_ms="" paste_stall=""
for _ in 1 2 3; do
  rm -rf "$work/cp-dst"
  sync
  t0=$(date +%s%N)
  $pin cp -r "$work/paste-src" "$work/cp-dst"
  t=$(( ($(date +%s%N) - t0) / 1000000 ))
  { [ -z "$cp_ms" ] || [ "$t" -lt "$cp_ms" ]; } && cp_ms=$t
  rm -rf "$work/cp-dst" "$work/paste-dst"
  mkdir -p "$work/paste-dst"
  sync
  out=$(XDG_DATA_HOME="$work/data" $pin "$prog" --paste "$work/paste-src" 2000 "$work/paste-dst")
  echo "$out (load $(cut -d' ' -f1-3 /proc/loadavg))"
  ms=$(echo "$out" | sed -n 's/^paste of [0-9]* files: \([0-9.]*\) ms.*/\1/p')
  stall=$(echo "$out" | sed -n 's/.*worst stall \([0-9]*\) ms$/\1/p')
  if [ -z "$paste_ms" ] || awk "BEGIN{exit !($ms < $paste_ms)}"; then paste_ms=$ms; fi
  if [ -z "$paste_stall" ] || [ "$stall" -gt "$paste_stall" ]; then paste_stall=$stall; fi
done
rm -rf "$work/paste-dst" "$work/paste-src"
awk -v m="$paste_ms" -v c="$cp_ms" -v s="$paste_stall" 'BEGIN {
  printf "paste: best %.1f ms, cp -r best %d ms: ratio %.2f (1.2); worst stall %d ms (50 ms)\n", m, c, m / c, s }'

# Trash: 10,000 small files moved to the Trash of a scratch data folder.
mkdir -p "$work/trash-src" "$work/data"
python3 - "$work/trash-src" <<'PY'
import sys
for i in range(10000):
    open("%s/t%05d.txt" % (sys.argv[1], i), "wb").write(b"t")
PY
XDG_DATA_HOME="$work/data" $pin "$prog" --trash "$work/trash-src" 10000
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
