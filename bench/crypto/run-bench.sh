#!/bin/bash
# Digest and cipher benchmarks beside the peer tools, in one run, one stream each:
#   CRC-32 vs python3 zlib.crc32 on the same buffer (target >= 8 GB/s), SHA-1 vs sha1sum (>= 1.5 GB/s),
#   SHA-256 vs sha256sum, AES-256 CTR + HMAC-SHA1 nodes (>= 1 GB/s) beside openssl's aes-256-ctr and
#   sha1 HMAC, traditional encryption node (>= 250 MB/s) beside zip -0 -P.
# Usage: bench/crypto/run-bench.sh [CORPUS_DIR] [BUILD_DIR]   (BUILD_DIR: a Release build)
set -eu
source "$(dirname "$0")/../common.sh"
corpus=${1:-/tmp/qv-corpus}
build=${2:-$(dirname "$0")/../../build/h2-release}
bench=$build/bin/qv_crypto_bench
[ -x "$bench" ] || { echo "build qv_crypto_bench first (ninja -C $build qv_crypto_bench)"; exit 1; }
qv_bench_corpus "$corpus"
big=$corpus/big.bin
qv_bench_scratch work
pin="taskset -c 0"
mb=$(stat -c %s "$big")
rate() { echo "scale=1; $mb / $1 / 1000000" | bc; }

# The nodes run on several threads (source, node, helper, target); the digests on one.
ours=$(taskset -c 0-7 "$bench" "$big")
echo "$ours"
get() { echo "$ours" | awk -v k="$1" '$0 ~ "^"k" +[0-9]" {print $(NF-3)}'; }

py_crc=$($pin python3 -c "import zlib,time,sys; d=open(sys.argv[1],'rb').read(); b=9e9
for _ in range(3):
  t=time.perf_counter(); zlib.crc32(d); b=min(b,time.perf_counter()-t)
print(b)" "$big")
cat "$big" > /dev/null
t_sha1=$(qv_best "sha1sum $big")
t_sha256=$(qv_best "sha256sum $big")
t_ossl_ctr=$(qv_best "openssl enc -aes-256-ctr -K $(printf '%064d' 0) -iv $(printf '%032d' 0) -in $big -out /dev/null")
t_ossl_hmac=$(qv_best "openssl dgst -sha1 -hmac key $big")
t_zip=$(qv_best "rm -f $work/t.zip; zip -q -0 -P pw $work/t.zip $big")

echo "== ratios (ours / peer speed; peers timed with file reads from the page cache)"
echo "crc32:   ours $(rate "$(get crc32)") MB/s, python3 zlib.crc32 $(rate "$py_crc") MB/s, ratio $(qv_ratio "$py_crc" "$(get crc32)")  (target >= 8000 MB/s)"
echo "sha1:    ours $(rate "$(get sha1)") MB/s, sha1sum $(rate "$t_sha1") MB/s, ratio $(qv_ratio "$t_sha1" "$(get sha1)")  (target >= 1500 MB/s)"
echo "sha256:  ours $(rate "$(get sha256)") MB/s, sha256sum $(rate "$t_sha256") MB/s, ratio $(qv_ratio "$t_sha256" "$(get sha256)")"
echo "aes256:  encrypt $(rate "$(get 'aes256 encrypt node')") MB/s, decrypt+auth $(rate "$(get 'aes256 decrypt\+auth node')") MB/s; openssl ctr $(rate "$t_ossl_ctr") + hmac $(rate "$t_ossl_hmac") MB/s  (target >= 1000 MB/s)"
echo "zipcrypto: encrypt $(rate "$(get 'traditional encrypt node')") MB/s, decrypt $(rate "$(get 'traditional decrypt node')") MB/s; zip -0 -P $(rate "$t_zip") MB/s  (target >= 250 MB/s)"
