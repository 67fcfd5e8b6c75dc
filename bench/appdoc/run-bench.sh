#!/bin/sh
# Archive document benchmark: zips the corpus's many/ tree with zip -r and loads it into the entry tree
# with the document's loader beside a naive loader with one blocking main-thread hop per member, in the
# same run, pinned to 8 cores; then times the filter matcher on long names.
#   bench/appdoc/run-bench.sh BUILD_DIR [CORPUS_DIR]   (a Release build)
set -e
build=${1:?build folder}
src=$(cd "$(dirname "$0")/../.." && pwd)
corpus=${2:-$src/build/corpus}
[ -d "$corpus/many" ] || sh "$src/../shared/bench/make-corpus.sh" "$corpus"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$corpus" && zip -qr "$tmp/many.zip" many)
echo "members: $(unzip -Z1 "$tmp/many.zip" | wc -l)"
QT_QPA_PLATFORM=offscreen taskset -c 0-7 "$build/bin/qv_appdoc_bench" "$tmp/many.zip" 3
