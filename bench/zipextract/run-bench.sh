#!/bin/bash
# Zip extract and test benchmark, side by side in one run (page cache warm, best of 3):
#   many files: the corpus's many/ tree zipped with zip -r; extract beside unzip and 7z x, test beside
#   unzip -t; one 1 GiB Deflate member: extract beside bsdtar. Peak RSS from /usr/bin/time.
#   bench/zipextract/run-bench.sh BUILD_DIR CORPUS_DIR   (a Release build; corpus from make-corpus.sh)
set -eu
source "$(dirname "$0")/../common.sh"
build=${1:?build folder}
corpus=${2:?corpus folder}
bench="$build/bin/qv_zip_extract_bench"
qv_bench_scratch tmp
qv_bench_corpus "$corpus"
(cd "$corpus/many" && zip -q -r "$tmp/many.zip" .)
{ for i in 1 2 3 4; do cat "$corpus/big.bin"; done; } > "$tmp/big.raw"
(cd "$tmp" && zip -q big.zip big.raw && rm big.raw)

best() {  # best wall seconds of 3 runs of "$@" and the peak RSS in KiB
  local b="" rss=0
  for r in 1 2 3; do
    rm -rf "$tmp/out"; mkdir "$tmp/out"
    local s e t m
    s=$(date +%s%N)
    /usr/bin/time -o "$tmp/rss" -f %M "$@" >/dev/null 2>&1 || true
    m=$(tail -1 "$tmp/rss")
    e=$(date +%s%N)
    t=$(( (e - s) / 1000000 ))
    if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
    [ "$m" -gt "$rss" ] 2>/dev/null && rss=$m
  done
  echo "$b $rss"
}
report() {  # label ours peer peername
  read -r o orss <<< "$2"; read -r p prss <<< "$3"
  awk -v l="$1" -v o="$o" -v p="$p" -v n="$4" -v r="$orss" -v pr="$prss" \
    'BEGIN{printf "%-26s quova %7d ms (%d MiB)  %-10s %7d ms (%d MiB)  ratio %.2f x\n", l, o, r/1024, n, p, pr/1024, p/o}'
}
nf=$(unzip -Z1 "$tmp/many.zip" | wc -l)
echo "many.zip: $nf members, $(stat -c %s "$tmp/many.zip") bytes; big.zip: $(stat -c %s "$tmp/big.zip") bytes"
q=$(best "$bench" x "$tmp/many.zip" "$tmp/out")
report "extract many" "$q" "$(best unzip -qq -o "$tmp/many.zip" -d "$tmp/out")" unzip
report "extract many" "$q" "$(best 7z x -y "-o$tmp/out" "$tmp/many.zip")" "7z x"
report "test many" "$(best "$bench" t "$tmp/many.zip")" "$(best unzip -qq -t "$tmp/many.zip")" "unzip -t"
report "extract 1 GiB member" "$(best "$bench" x "$tmp/big.zip" "$tmp/out")" \
  "$(best bsdtar -xf "$tmp/big.zip" -C "$tmp/out")" bsdtar
