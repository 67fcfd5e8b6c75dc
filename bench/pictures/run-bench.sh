#!/bin/bash
# Picture tools benchmark, pinned to 8 cores, each beside its peer in the same run:
#  - resizing COUNT photos (4000 x 3000 JPEGs by ImageMagick) at size 3 against mogrify -resize
#    '1280x1024>' (target ratio <= 1.0), every output >= 30 dB PSNR against mogrify's;
#  - combining ten 10-page PDF files against qpdf --empty --pages ... -- (target <= 1.5);
#  - watermarking the 100 pages against qpdf --overlay of a ready layer, a mark page for each page
#    (target <= 2);
# the PDF figures the best of QV_PICTURES_RUNS (5) runs each.
#   bash bench/pictures/run-bench.sh [BUILD_DIR] [COUNT]   (a Release build with qv_pictures_bench;
#   COUNT 0 leaves the resize out)
set -euo pipefail
source "$(dirname "$0")/../common.sh"
build=${1:-build/release}
count=${2:-200}
bench=$(qv_bench_program "$build" qv_pictures_bench)
[ -x "$bench" ] || { echo "no qv_pictures_bench in $build: build it first" >&2; exit 1; }
qv_bench_scratch work
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
ms() { awk -v s="$1" -v e="$2" 'BEGIN{printf "%.1f", (e - s) * 1000}'; }
# best_ms FUNCTION: the least of $runs results of FUNCTION RUN (a time in ms), RUN counting from 1.
runs=${QV_PICTURES_RUNS:-5}
best_ms() {
  local b=""
  for r in $(seq "$runs"); do
    local t
    t=$("$@" "$r")
    if [ -z "$b" ] || awk -v t="$t" -v b="$b" 'BEGIN{exit !(t < b)}'; then b=$t; fi
  done
  echo "$b"
}

if [ "$count" -gt 0 ]; then
  mkdir -p "$work/src"
  convert -size 4000x3000 plasma:fractal -seed 7 "$work/src/seed.jpg"
  for i in $(seq 1 "$count"); do cp "$work/src/seed.jpg" "$work/src/p$i.jpg"; done
  rm "$work/src/seed.jpg"
  cp -r "$work/src" "$work/ours"; cp -r "$work/src" "$work/peer"
  s=$(date +%s.%N); (cd "$work/peer" && $pin mogrify -resize '1280x1024>' ./*.jpg); e=$(date +%s.%N)
  peer=$(ms "$s" "$e")
  ours=$(HOME="$work" TMPDIR="$work" $pin "$bench" resize "$work/ours" | sed -n 's/^resize: \([0-9.]*\) ms$/\1/p')
  worst=$(for i in $(seq 1 "$count"); do compare -metric PSNR "$work/ours/p$i.jpg" "$work/peer/p$i.jpg" null: 2>&1 || true; echo; done | sort -g | head -1)
  echo "resize $count photos: ${ours} ms, mogrify ${peer} ms, ratio $(awk -v a="$ours" -v b="$peer" 'BEGIN{printf "%.2f", a / b}'), lowest PSNR ${worst} dB; load $(cut -d' ' -f1-3 /proc/loadavg)"
fi

python3 - "$work" <<'PY'
import sys, subprocess
work = sys.argv[1]
for f in range(10):
    args = [f"{work}/d{f}.pdf"] + [f"Document {f} page {p}|0|" for p in range(10)]
    subprocess.run(["python3", "app/core/sharing/tests/make_pdf.py"] + args, check=True)
PY
pdfs=()
for f in $(seq 0 9); do pdfs+=("$work/d$f.pdf"); done
peer_combine() {
  local s e
  s=$(date +%s.%N); $pin qpdf --empty --pages "${pdfs[@]}" -- "$work/peer-$1.pdf"; e=$(date +%s.%N)
  ms "$s" "$e"
}
ours_combine() {
  HOME="$work" TMPDIR="$work" $pin "$bench" combine "$work/ours-$1.pdf" "${pdfs[@]}" | sed -n 's/^combine: \([0-9.]*\) ms$/\1/p'
}
peer=$(best_ms peer_combine)
ours=$(best_ms ours_combine)
cp "$work/peer-1.pdf" "$work/peer.pdf"
cp "$work/ours-1.pdf" "$work/ours.pdf"
echo "combine 100 pages: ${ours} ms, qpdf ${peer} ms, ratio $(awk -v a="$ours" -v b="$peer" 'BEGIN{printf "%.2f", a / b}'); load $(cut -d' ' -f1-3 /proc/loadavg)"

# Both mark qpdf's combined file. The peer lays a ready layer, one mark page for each page, over it;
# a one-page layer repeated on every page is timed beside it for reference. Each run writes a new file.
HOME="$work" TMPDIR="$work" "$bench" layer "$work/peer.pdf" "$work/layer.pdf" >/dev/null
qpdf --empty --pages "$work/layer.pdf" 1 -- "$work/layer1.pdf"
peer_overlay() {
  local s e
  s=$(date +%s.%N); $pin qpdf "$work/peer.pdf" --overlay "$work/layer.pdf" -- "$work/peer-marked-$1.pdf"; e=$(date +%s.%N)
  ms "$s" "$e"
}
peer_repeat() {
  local s e
  s=$(date +%s.%N); $pin qpdf "$work/peer.pdf" --overlay "$work/layer1.pdf" --repeat=1 -- "$work/peer-repeat-$1.pdf"; e=$(date +%s.%N)
  ms "$s" "$e"
}
ours_mark() {
  HOME="$work" TMPDIR="$work" $pin "$bench" watermark "$work/peer.pdf" "$work/ours-marked-$1.pdf" | sed -n 's/^watermark: \([0-9.]*\) ms$/\1/p'
}
peer=$(best_ms peer_overlay)
repeat=$(best_ms peer_repeat)
ours=$(best_ms ours_mark)
echo "watermark 100 pages: ${ours} ms, qpdf --overlay ${peer} ms, ratio $(awk -v a="$ours" -v b="$peer" 'BEGIN{printf "%.2f", a / b}'); one layer page repeated ${repeat} ms, ratio $(awk -v a="$ours" -v b="$repeat" 'BEGIN{printf "%.2f", a / b}'); load $(cut -d' ' -f1-3 /proc/loadavg)"
