# JPEG recompression benchmark: qv_jzip_bench packs and unpacks JPEG files through our nodes in memory;
# jzip/run-bench.sh runs it beside cjxl, bzip2 and xz on camera photos and prints the ratios.
if(TARGET qvjzip AND TARGET qvpipe_targets)
  add_executable(qv_jzip_bench ${CMAKE_CURRENT_LIST_DIR}/jzip/jzip_bench.cpp)
  target_link_libraries(qv_jzip_bench PRIVATE qvjzip qvpipe_targets qvpipe_sources qvpipe qvlib)
endif()
