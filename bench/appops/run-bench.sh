#!/bin/sh
# Archive operations benchmark: zips the corpus's many/ tree with zip -r and extracts it through the
# extract operation on a document (offscreen) and through qvtool extract, in turns in the same run,
# pinned to 8 cores.
#   bench/appops/run-bench.sh BUILD_DIR [CORPUS_DIR] [RUNS]   (a Release build)
set -e
build=${1:?build folder}
src=$(cd "$(dirname "$0")/../.." && pwd)
corpus=${2:-$src/build/corpus}
runs=${3:-3}
[ -d "$corpus/many" ] || sh "$src/../shared/bench/make-corpus.sh" "$corpus"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The archive is kept beside the corpus, since zipping the tree takes minutes.
[ -f "$corpus/many.zip" ] || (cd "$corpus" && zip -qr many.zip.part many && mv many.zip.part many.zip)
cp "$corpus/many.zip" "$tmp/many.zip"
echo "members: $(unzip -Z1 "$tmp/many.zip" | wc -l), $(stat -c %s "$tmp/many.zip") bytes"
QT_QPA_PLATFORM=offscreen TMPDIR="$tmp" taskset -c 0-7 "$build/bin/qv_appops_bench" "$tmp/many.zip" "$build/bin/qvtool" "$runs"
