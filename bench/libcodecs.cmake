# Library-backed codec benchmarks: qv_codec_bench runs one LZMA, xz, bzip2 or Zstandard node over a
# file in a real pipe; libcodecs/run-bench.sh times it beside xz, bzip2 and zstd and prints the ratios.
if(TARGET qvxz AND TARGET qvbzip2 AND TARGET qvzstd)
  add_executable(qv_codec_bench ${CMAKE_CURRENT_LIST_DIR}/libcodecs/codec_bench.cpp)
  target_link_libraries(qv_codec_bench PRIVATE qvlzma qvxz qvbzip2 qvzstd)
endif()
