# Zip extract and test benchmark: qv_zip_extract_bench extracts (or tests) an archive with the full
# three-stage sequence; zipextract/run-bench.sh times it beside unzip, 7z x, unzip -t and bsdtar on the
# same archives and prints the ratios and peak memory.
if(TARGET qvzip)
  add_executable(qv_zip_extract_bench ${CMAKE_CURRENT_LIST_DIR}/zipextract/zip_extract_bench.cpp)
  target_link_libraries(qv_zip_extract_bench PRIVATE qvzip)
endif()
