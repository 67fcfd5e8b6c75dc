# Zip write benchmark: zipwrite/run-bench.sh times qvtool add and delete beside 7z, zip and zstd in one
# run and prints each figure as a ratio to its peer. Run by hand from a Release build:
#   ninja -C build/bench-release qv_zipwrite_bench
add_custom_target(qv_zipwrite_bench
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/zipwrite/run-bench.sh ${CMAKE_BINARY_DIR}
  DEPENDS qvtool
  USES_TERMINAL
  COMMENT "Zip write benchmark beside 7z, zip and zstd")

# The recompressed methods (JPEG and MP3 members) beside cjxl, 7z -mx9 and bzip2 -9, and the rate of
# one add of many files against one call a file: zipwrite/run-recompress.sh, by hand from a Release
# build (needs cjxl, lame, oggdec and the forensics-samples-files and drascula-music packages):
#   ninja -C build/bench-release qv_zipwrite_recompress_bench
add_custom_target(qv_zipwrite_recompress_bench
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/zipwrite/run-recompress.sh ${CMAKE_BINARY_DIR}
  DEPENDS qvtool
  USES_TERMINAL
  COMMENT "Zip recompressed methods beside cjxl, 7z and bzip2")
