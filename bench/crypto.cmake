# Digest and cipher benchmarks: qv_crypto_bench times the digests (both kernels) and the Zip AES and
# traditional encryption nodes in memory; crypto/run-bench.sh runs it beside python3 zlib, sha1sum,
# sha256sum, openssl and zip and prints the ratios.
if(TARGET qvaescrypt AND TARGET qvdescrypt AND TARGET qvpipe_targets)
  add_executable(qv_crypto_bench ${CMAKE_CURRENT_LIST_DIR}/crypto/crypto_bench.cpp)
  target_link_libraries(qv_crypto_bench PRIVATE qvaescrypt qvdescrypt qvpipe_targets)
endif()
