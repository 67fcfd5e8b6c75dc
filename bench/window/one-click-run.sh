#!/bin/sh
# One-click unzip benchmark: zips the corpus's many/ tree with zip -r and unzips it with one click of an
# archive window's action pane (offscreen) and with qvtool extract, in turns in the same run, pinned to
# 8 cores.
#   bench/window/one-click-run.sh BUILD_DIR [CORPUS_DIR] [RUNS]   (a Release build)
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
pin=""
command -v taskset >/dev/null && pin="taskset -c 0-7"
HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" TMPDIR="$tmp" QT_QPA_PLATFORM=offscreen \
  $pin "$build/bin/qv_one_click_bench" "$tmp/many.zip" "$build/bin/qvtool" "$runs"
